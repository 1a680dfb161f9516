/*
 * Keeps the one task store of the process, built on the first call, and closes the gap when a task
 * or rule is taken out of its fixed arrays. The rest turns a task's values into text and reads
 * only its arguments. The due text follows the regional settings, while the sort key has a fixed
 * layout that does not depend on them.
 */
#include "taskstore.h"

#include "calendar.h"

#include <algorithm>
#include <charconv>

TaskStore &taskStore()
{
    static TaskStore store;
    return store;
}

namespace {
template <typename Array>
bool removeSlot(Array &array, qint16 &count, int slot)
{
    if (slot < 0 || slot >= count)
        return false;
    // The ranges overlap, which std::copy allows because the target starts before the source. For
    // the last slot the range is empty and only the count drops.
    std::copy(array.begin() + slot + 1, array.begin() + count, array.begin() + slot);
    count = qint16(count - 1);
    return true;
}
} // namespace

bool TaskStore::removeTask(int slot) { return removeSlot(tasks, taskCount, slot); }

bool TaskStore::removeRule(int slot) { return removeSlot(rules, ruleCount, slot); }

QString dueText(const Task &task, QStringView between)
{
    return calendar::regionalDateAndTime(calendar::dateFromParts(task.year, task.month, task.day), between,
                                         calendar::timeFromParts(task.hour, task.minute, task.second));
}

namespace {
// Decimal text filled on the left with '0' to the width; the '-' counts
// towards the width and a wider number keeps every digit.
char *putPadded(char *out, qint16 number, int width)
{
    // Nearly always the number fits the width: its digits straight in.
    if (width == 2 && number >= 0 && number < 100) {
        out[0] = char('0' + number / 10);
        out[1] = char('0' + number % 10);
        return out + 2;
    }
    if (width == 4 && number >= 0 && number < 10000) {
        out[0] = char('0' + number / 1000);
        out[1] = char('0' + number / 100 % 10);
        out[2] = char('0' + number / 10 % 10);
        out[3] = char('0' + number % 10);
        return out + 4;
    }
    // A qint16 needs at most six characters, as in "-32768".
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, int(number)).ptr;
    // The zeros go before the sign: -5 at width 4 gives "00-5".
    for (auto length = end - digits; length < width; ++length)
        *out++ = '0';
    return std::copy(digits, end, out);
}
} // namespace

QString sortKey(const Task &task)
{
    // Six numbers of up to six characters and seven separators make at most 43. March 7, 2024,
    // 09:05:00 gives "2024-03 - 07 09:05:00"; with the largest unit first, keys of unpadded-over,
    // non-negative numbers compare as text in time order.
    char key[64];
    char *at = putPadded(key, task.year, 4);
    *at++ = '-';
    at = putPadded(at, task.month, 2);
    at = std::copy_n(" - ", 3, at);
    at = putPadded(at, task.day, 2);
    *at++ = ' ';
    at = putPadded(at, task.hour, 2);
    *at++ = ':';
    at = putPadded(at, task.minute, 2);
    *at++ = ':';
    at = putPadded(at, task.second, 2);
    return QString::fromLatin1(key, at - key);
}

QString encodeBreaks(const QString &text)
{
    // Only the full CR LF pair counts; a lone CR or LF stays as it is.
    if (!text.contains(QLatin1String("\r\n")))
        return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("|~"));
    return out;
}

QString decodeBreaks(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("|~"), QLatin1String("\r\n"));
    return out;
}
