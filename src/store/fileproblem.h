#pragma once

#include <QtGlobal>

// What kept a read or a save of the task file from being whole. The store
// reports it, and a window words it in its language; the English reason
// beside it is for the command line and the log.
enum class FileProblem : quint8 {
    None,
    System,             // the system's own reason (permissions, space, ...)
    Directory,          // a folder in its place
    NotRegular,         // a pipe, a device or a socket in its place
    TooLarge,           // far larger than a task file can be
    StillWriting,       // another program still writes it
    NotTaskFile,        // no task, no rule, no section
    ByteOrderMark,      // a UTF-8 byte order mark in front
    CutShort,           // it ends inside a record
    ReadOnly,           // the file may not be written
    ChangedWhileSaving, // another program changed it during the save
    LeftNotATaskList,   // not a task list, and left as it is
    TooManyRecords,     // more records than the list can keep
    ListFull,           // the list in the file is full
};
