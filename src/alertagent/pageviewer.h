#pragma once

#include <QTextBrowser>

// The popup's HTML viewer. Local pages are read as Windows-1252, the page
// writer's code page, since the page declares none; links go nowhere.
class PageViewer : public QTextBrowser {
    Q_OBJECT
public:
    explicit PageViewer(QWidget *parent = nullptr);

    // Shows the page at `path`.
    void navigate(const QString &path);

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The page's cells are white whatever the desktop: on a dark one their
    // text must not take the palette's light text colour.
    void styleForPalette();
};
