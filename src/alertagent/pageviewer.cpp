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
    // The page's text sits in white cells whatever the desktop, so where the
    // palette's text would not show on white it is drawn black; where it
    // would, the page needs no style and is shown as its bytes say.
    const bool readable = contrastRatio(palette().color(QPalette::Text), Qt::white) >= ReadableContrast;
    document()->setDefaultStyleSheet(readable ? QString() : QStringLiteral("td { color: #000000; }"));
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
