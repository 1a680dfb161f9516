#include "pageviewer.h"

#include "codepage.h"
#include "systemcolors.h"

#include <QEvent>
#include <QFile>
#include <QTextDocument>
#include <QUrl>

PageViewer::PageViewer(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    styleForPalette();
}

void PageViewer::navigate(const QString &path)
{
    styleForPalette();
    setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
}

void PageViewer::styleForPalette()
{
    // The page's text sits in white cells whatever the desktop, so on a dark
    // one the light default text would not show; on a light one the page
    // needs no style and is shown as its bytes say.
    document()->setDefaultStyleSheet(isDark(palette()) ? QStringLiteral("td { color: #000000; }") : QString());
}

void PageViewer::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    const QString before = document()->defaultStyleSheet();
    styleForPalette();
    // The style sheet takes effect when the page is read again.
    if (document()->defaultStyleSheet() != before && source().isValid())
        reload();
}

QVariant PageViewer::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
        QFile file(name.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return QVariant();
        return fromCodePage(file.readAll());
    }
    return QTextBrowser::loadResource(type, name);
}
