#pragma once

#include "data/dberror.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The desk's outbox: a folder on the desk's own disk where every change file and start-number
// request is written first, under the name it will have in the share's RW, and from where it is
// delivered into RW. A change therefore exists somewhere from the moment the operator saves it,
// whether or not the share answers.
//
// Delivery of one file is exactly once, also across a crash at any step:
//   1. the bytes are copied into a staging folder inside RW that the server never reads
//      (the outbox and the share are on different file systems, so this is a copy) and made
//      durable (one sync for all the files staged together);
//   2. a local mark notes that the staged copy is complete (again one sync for all marks);
//   3. the staged copy is renamed into RW (one atomic step on the share: the server sees the
//      whole file or nothing);
//   4. the outbox file and its mark are removed.
// A file without a mark is staged again; a marked file whose staged copy is gone was renamed
// already and is only cleared away; a file found in RW as well is not sent twice.
class Outbox {
public:
    // folder: the outbox folder on the desk's disk (made when needed).
    explicit Outbox(QString folder);

    const QString& folder() const { return m_folder; }

    // Writes the bytes as the outbox file `name`; written under a temporary name first, so a
    // half-written file never counts as waiting. An error when it could not be written.
    DbError write(const QString& name, const QByteArray& bytes) const;
    bool contains(const QString& name) const;

    // A group of files made together (an import): each is written without a sync of its own and
    // does not count as waiting until commitGroup() has made the whole group durable with one
    // sync and given every file its name, in order. A group that was never committed (the
    // program ended mid-group) is never delivered: the group arrives whole or not at all.
    DbError writeToGroup(const QString& name, const QByteArray& bytes) const;
    DbError commitGroup(const QStringList& names) const;
    // Removes the files of a group that will not be committed, and those a crash left behind.
    void discardGroup(const QStringList& names) const;
    void discardUnfinishedGroups() const;
    // The waiting files, oldest first.
    QStringList waiting() const;
    // How many waiting files are changes (start-number requests not counted).
    int waitingChanges() const;

    // The competition (the database identity) the waiting files were made for; 0 when it is
    // not known (an outbox of an earlier version: its files count as the current competition's).
    long competition() const;
    void setCompetition(long identity) const;
    // Whether the waiting files were made for another competition than the one whose
    // current.trans this is (a competition started afresh on the server meanwhile). False when
    // nothing waits or either side is not known.
    bool madeForOtherCompetition(const QString& currentTransPath) const;
    // Moves every file of the outbox into a new folder beside it named after the time; the
    // folder, or empty when there was nothing to move.
    QString setAside(const QDateTime& at) const;

    struct Delivery {
        int delivered = 0;
        bool complete = true; // false: a file could not be delivered (it stays waiting)
        QString failedFile;
    };
    // Delivers the waiting files in order into rwDir, staging them in stageDir. Stops at the
    // first file that cannot be delivered, so the order is kept. Runs on the share thread.
    Delivery deliver(const QString& rwDir, const QString& stageDir) const;

private:
    // Stages the files (with their marks) that are not staged yet, with one sync for the staged
    // copies and one for the marks. How many of `names`, from the first, are ready to be renamed.
    int stage(const QStringList& names, const QString& rwDir, const QString& stageDir) const;
    // Renames a ready file's staged copy into RW and clears it from the outbox.
    bool finish(const QString& name, const QString& rwDir, const QString& stageDir) const;

    QString m_folder;
};
