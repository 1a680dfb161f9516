#pragma once

#include "pagewords.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct TaskStore;

// The page of the tasks the alert rules mark for the popup, as it goes to
// disk: Windows-1252 bytes, CR LF line ends.
struct AlertPage {
    QByteArray bytes;
    bool anyMarked = false;
};

// Six upper-case hex digits, red first, from a 0x00BBGGRR colour.
QString colorText(qint32 color);

// The page for the store as it stands, tasks in store order. Reads the store
// and today's date; changes nothing.
// The words are English unless given.
[[nodiscard]] AlertPage alertReportPage(const TaskStore &store, const PageWords &words = PageWords());

// The page that marks no task, as alertReportPage gives it for such a store.
[[nodiscard]] AlertPage emptyAlertPage(const PageWords &words = PageWords());

// al.html in the user's private runtime directory; empty when there is none.
QString alertReportPath();

struct AlertReport {
    AlertPage page;
    QString path;
    bool written = false;
    QString errorString; // why the page is not on disk
};

// Builds the page and replaces the file at `path` atomically. The page is
// kept in the result whether or not it reached the disk, so the popup can
// still show it.
[[nodiscard]] AlertReport writeAlertReport(const TaskStore &store, const QString &path,
                                           const PageWords &words = PageWords());
// The same for a page made already.
[[nodiscard]] AlertReport writeAlertPage(AlertPage page, const QString &path);

// The process-wide store to alertReportPath(); whether any task was marked.
[[nodiscard]] bool writeAlertReport();
