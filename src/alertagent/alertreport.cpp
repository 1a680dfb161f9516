#include "alertreport.h"

#include "calendar.h"
#include "codepage.h"
#include "rulematch.h"
#include "taskstore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void line(QByteArray &out, const char *text)
{
    out += text;
    out += "\r\n";
}

void line(QByteArray &out, const char *before, const QString &text, const char *after)
{
    out += before;
    appendCodePage(out, text);
    out += after;
    out += "\r\n";
}

void countdownLine(QByteArray &out, qint32 daysLeft, const PageWords &words)
{
    if (daysLeft > 0)
        line(out, "<b>T -: </b> ", words.daysLeft(daysLeft), " <BR>");
    else if (daysLeft == 0)
        line(out, "<b>T -: </b> <B>", words.today, "</b> <BR>");
    else
        line(out, "<b>T -: </b> <B>", words.late, "</b> <BR>");
}

// The texts go in unescaped, as the user wrote them: markup or an entity
// typed into a title or description shows as such. The page is only shown
// by PageViewer, which follows no link, runs nothing and loads nothing from
// the network, and it lies in the user's private runtime directory.
void taskTable(QByteArray &out, const Task &task, qint32 markColor, qint32 daysLeft, const PageWords &words)
{
    line(out, "<table width=100% align=center border=0 cellspacing=15 bgcolor=#", colorText(markColor), ">");
    appendCodePage(out, QStringLiteral("<tr><td bgcolor=#FFFFFF><b><small>%1</small> ").arg(words.titleLabel));
    line(out, "", task.title, "</b><br><small>");
    appendCodePage(out, QStringLiteral("<B>%1</b> ").arg(words.forLabel));
    line(out, "", task.forName, " <BR>");
    appendCodePage(out, QStringLiteral("<b>%1</b> ").arg(words.dueLabel));
    // A due text worked out earlier is English's.
    const bool english = words.at == QLatin1String(" at ");
    line(out, "", task.dueText.isEmpty() || !english ? dueText(task, words.at) : task.dueText, " <BR>");
    countdownLine(out, daysLeft, words);
    // The description's own CR LF breaks stay in the page as they are.
    line(out, "<hr>", task.description, "");
    line(out, "</small></td></tR></table><br>");
}

} // namespace

QString colorText(qint32 color)
{
    const auto value = quint32(color);
    const auto hex = [](quint32 component) {
        return QString::number(component & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    };
    return hex(value) + hex(value >> 8) + hex(value >> 16);
}

namespace {
void pageHead(QByteArray &out, const PageWords &words)
{
    line(out, "<head><title>", words.title, "</title></head>");
    line(out, "<body>");
    line(out, "<h1>", words.heading, "</h1>");
}

void pageEnd(QByteArray &out) { line(out, "</body></html>"); }
} // namespace

AlertPage emptyAlertPage(const PageWords &words)
{
    AlertPage page;
    pageHead(page.bytes, words);
    pageEnd(page.bytes);
    return page;
}

AlertPage alertReportPage(const TaskStore &store, const PageWords &words)
{
    AlertPage page;
    pageHead(page.bytes, words);
    const CompiledRules rules = compileRules(store);
    for (int i = 0; i < store.taskCount; ++i) {
        const Task &task = store.tasks[i];
        const RuleMatch match = matchRules(rules, task);
        if (!match.marked)
            continue;
        // A task is only marked when its due day could be built, so both
        // the date and the day count exist here.
        const auto dueDate = calendar::dateFromParts(task.year, task.month, task.day);
        if (!dueDate)
            continue;
        const qint32 daysLeft = qint32(calendar::today().daysTo(*dueDate));
        taskTable(page.bytes, task, match.markColor, daysLeft, words);
        page.anyMarked = true;
    }
    pageEnd(page.bytes);
    return page;
}

namespace {

QtMessageHandler passedOn = nullptr;

// Qt's word on the runtime directory (not set, so a fallback; or unusable):
// the agent's one line says what matters of it, that no page was written.
void withoutRuntimeWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    passedOn(type, context, text);
}

} // namespace

QString alertReportPath()
{
    passedOn = qInstallMessageHandler(withoutRuntimeWarnings);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(passedOn);
    if (dir.isEmpty())
        return QString();
    return QDir(dir).filePath(QStringLiteral("al.html"));
}

AlertReport writeAlertReport(const TaskStore &store, const QString &path, const PageWords &words)
{
    return writeAlertPage(alertReportPage(store, words), path);
}

namespace {
QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The page is made again at every run, in the user's private runtime
// folder, and replaces the last one by a rename from a file named after
// this process. A name of chance, as QSaveFile gives one when the page is
// there already, seeds Qt's random generator from the processor's, which
// cost a quiet logon more than reading its file.
bool replacePage(const QString &path, const QByteArray &bytes, QString *why)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + '.' + QByteArray::number(qint64(::getpid()));
    // A file of our own, never one already there: what a run of the same
    // number left behind is taken away first.
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temporary.constData(), flags, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.constData()) == 0)
        fd = ::open(temporary.constData(), flags, 0666);
    if (fd < 0) {
        *why = errnoText(errno);
        return false;
    }
    const auto failed = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        *why = errnoText(error);
        return false;
    };
    // As the page it replaces: one the user made private stays so.
    struct stat old {};
    if (::stat(target.constData(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        return failed(errno);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return failed(wrote < 0 ? errno : EIO);
        done += wrote;
    }
    if (::fdatasync(fd) != 0)
        return failed(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        *why = errnoText(error);
        return false;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        *why = errnoText(error);
        return false;
    }
    return true;
}
} // namespace

AlertReport writeAlertPage(AlertPage page, const QString &path)
{
    AlertReport report;
    report.page = std::move(page);
    report.path = path;
    if (path.isEmpty()) {
        report.errorString = QStringLiteral("There is no private runtime directory for the page.");
        return report;
    }
    report.written = replacePage(path, report.page.bytes, &report.errorString);
    return report;
}

// Whether the page reached the disk does not change what is marked; callers
// that must know use the overload above.
bool writeAlertReport() { return writeAlertReport(taskStore(), alertReportPath()).page.anyMarked; }
