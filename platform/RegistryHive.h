#pragma once

#include "platform/RegistryText.h"

#include <QList>
#include <QString>
#include <optional>

// One registry root kept as a text file in the registry export format.
//
// Readers take a snapshot of the file; a writer holds an advisory lock on "<file>.lock",
// re-reads the file, applies its changes to what it just read, and replaces the file
// through a temporary file (fsync, rename). Two programs writing at the same time
// therefore never see a half-written file and never lose the other's whole-key write.
// A file that cannot be parsed reads as empty; before the next write replaces it, it is
// moved aside with a ".bad" suffix so nothing the user had is silently thrown away.
class RegistryHive
{
public:
    enum class Root
    {
        CurrentUser,
        ClassesRoot,
        LocalMachine
    };

    explicit RegistryHive(Root root);
    RegistryHive(const QString& filePath, const QString& rootName, bool readOnly);

    static QString rootName(Root root); // "HKEY_CURRENT_USER" ...
    static QString filePath(Root root); // where that root lives on this desktop

    QString filePath() const { return m_path; }
    QString rootName() const { return m_root; }
    bool isReadOnly() const { return m_readOnly; }

    // Fresh snapshot of the whole file. A damaged or unreadable file gives empty data
    // and sets *damaged.
    RegistryData read(bool* damaged = nullptr) const;

    // Snapshot of one key below the root (path without the root name, '\' separated).
    std::optional<RegistryKeyData> readKey(const QString& key) const;

    // One locked read-modify-write. `values` are set in `key` (created when absent);
    // names in `removeNames` are deleted. Returns false (and lastError()) on failure.
    bool update(const QString& key, const QList<RegistryValue>& values, const QStringList& removeNames = {});
    bool createKey(const QString& key) { return update(key, {}); }
    bool deleteKey(const QString& key);

    QString lastError() const { return m_error; }

private:
    template <typename Change> bool modify(Change change);
    QString fullPath(const QString& key) const;
    bool save(const QByteArray& bytes);
    bool moveAside();

    QString m_path;
    QString m_root;
    bool m_readOnly = false;
    QString m_error;
};
