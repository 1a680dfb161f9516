#include "pageviewer.h"

#include "codepage.h"

#include <QFile>
#include <QUrl>

PageViewer::PageViewer(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void PageViewer::navigate(const QString &path) { setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource); }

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
