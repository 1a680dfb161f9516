#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// The single-byte page of the task file and the report page (Windows-1252).
// Every byte reads as a character; a character the page lacks writes as '?'.
QString fromCodePage(const char *data, qsizetype size);
inline QString fromCodePage(const QByteArray &bytes) { return fromCodePage(bytes.constData(), bytes.size()); }
void appendCodePage(QByteArray &out, const QString &text);
// Writes at most text.size() bytes at `out` and returns the end.
char *writeCodePage(char *out, QStringView text);
QByteArray toCodePage(const QString &text);
// The distinct characters of `text` that the page cannot hold, in order of
// first appearance; a surrogate pair counts as one character.
QStringList unencodableCharacters(QStringView text);
