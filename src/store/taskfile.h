#pragma once

#include "taskstore.h"

#include <QByteArray>
#include <QString>

class QIODevice;

inline constexpr char TaskFileName[] = "tasks.txt";

struct LoadResult {
    enum class Status { Loaded, Missing, Unreadable };
    Status status = Status::Loaded;
    // The file held more task or rule records than the store has slots for.
    bool tooManyRecords = false;
    QString errorString;

    bool ok() const { return status != Status::Unreadable && !tooManyRecords; }
};

struct SaveResult {
    bool saved = false;
    QString errorString;
    explicit operator bool() const { return saved; }
};

// Fill the store from "tasks.txt" in the current directory; a missing file is
// an empty store and no error.
[[nodiscard]] LoadResult loadTasks();
// Replace "tasks.txt" atomically with the whole store.
[[nodiscard]] SaveResult saveTasks();

// The reader and writer without the path, for tests and tools.
[[nodiscard]] LoadResult readTasks(TaskStore &store, const QByteArray &bytes);
QByteArray serializeTasks(const TaskStore &store);
[[nodiscard]] SaveResult writeTasks(const TaskStore &store, QIODevice &device);
[[nodiscard]] SaveResult saveTasksTo(const TaskStore &store, const QString &path);
[[nodiscard]] LoadResult loadTasksFrom(TaskStore &store, const QString &path);
