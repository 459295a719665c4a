#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

// Writes and extracts the backup archive through libzip. Members carry bare
// file names, deflated at the compression level (5 by default).
//
// A save writes a complete new archive beside the old one and puts it in
// place only after reading it back, so the last good archive survives any
// failure. A restore reads and checks every matching member first and then
// replaces the files all or none; member names are reduced to bare names, so
// nothing is written outside the extraction folder.
//
// The component shows nothing itself: messages go to the message handler.
class TZipArchiver {
public:
    enum ExtractOption {
        ExtractOverwrite = 0x1, // replace existing files; without it they are left as they are
    };
    Q_DECLARE_FLAGS(ExtractOptionSet, ExtractOption)

    using MessageHandler = std::function<void(const QString& message)>;
    // done/total in bytes handled; done reaches total when an operation succeeds.
    using ProgressHandler = std::function<void(qint64 done, qint64 total)>;
    // Checks one extracted member before anything is replaced; false (with a
    // German reason in *error) refuses the whole archive. Checks run on
    // worker threads, several at once, while further members are extracted:
    // a validator touches nothing but the file it is given.
    using MemberValidator = std::function<bool(const QString& bareName,
                                               const QString& extractedTempPath, QString* error)>;

    // Runs after every member has been extracted and checked and before the
    // first file is replaced, with the files about to be replaced; false
    // (with a German reason in *error) refuses the whole archive.
    using ReplaceGuard = std::function<bool(const QStringList& targets, QString* error)>;

    // Decides by its bare name whether a member may be written at all; one
    // that may not is skipped and listed in SkippedMembers().
    using MemberFilter = std::function<bool(const QString& bareName)>;

    // An extract unpacks at most this many times the archive's size (plus
    // kExpansionAllowance), so a small archive cannot fill the disk.
    static constexpr qint64 kMaxExpansion = 250;
    static constexpr qint64 kExpansionAllowance = 64 * 1024 * 1024;

    // The journal an extract keeps in its folder while it replaces files.
    static inline const QString ExtractJournalName = QStringLiteral(".zip-extract-journal");

    TZipArchiver();

    // Puts back the old files of an extract into `folder` that a crash
    // interrupted while it replaced files, and removes the temporary files
    // that interrupted operations left there. Extract does this itself
    // first; a program runs it before it opens files of the folder. True when
    // the folder is in order (error in *error otherwise).
    static bool RecoverInterruptedExtract(const QString& folder, QString* error = nullptr);

    // "<folder>/<pattern>" or bare patterns ("*.db"). Add takes the files
    // that match (a bare pattern: in the current folder); Extract takes the
    // members whose bare name matches a pattern (all members when the list
    // is empty). Both operations clear the list when they have run.
    QStringList& FileSpecs() { return m_fileSpecs; }
    const QStringList& FileSpecs() const { return m_fileSpecs; }

    const QString& ArchiveName() const { return m_archiveName; }
    // Reports "No valid zip entries found" when an existing file of that name
    // holds no zip entry.
    void SetArchiveName(const QString& archiveName);

    // Where Extract writes; empty means the current folder.
    const QString& ExtractBaseDir() const { return m_extractBaseDir; }
    void SetExtractBaseDir(const QString& folder) { m_extractBaseDir = folder; }

    int CompressionLevel() const { return m_compressionLevel; }
    void SetCompressionLevel(int level); // 0 (store) .. 9

    ExtractOptionSet ExtractOptions() const { return m_extractOptions; }
    void SetExtractOptions(ExtractOptionSet options) { m_extractOptions = options; }

    // Verbose: a closing message after each successful operation.
    // Trace: a message for each file added or extracted.
    bool Verbose() const { return m_verbose; }
    void SetVerbose(bool on) { m_verbose = on; }
    bool Trace() const { return m_trace; }
    void SetTrace(bool on) { m_trace = on; }

    void SetMessageHandler(MessageHandler handler) { m_onMessage = std::move(handler); }
    void SetProgressHandler(ProgressHandler handler) { m_onProgress = std::move(handler); }
    void SetMemberValidator(MemberValidator validator) { m_validate = std::move(validator); }
    void SetReplaceGuard(ReplaceGuard guard) { m_beforeReplace = std::move(guard); }
    void SetMemberFilter(MemberFilter filter) { m_filter = std::move(filter); }

    // The stored names of the members the last extract left out: not
    // matching FileSpecs, refused by the member filter, hidden names (the
    // extract's own bookkeeping files are hidden) and names with control
    // characters.
    const QStringList& SkippedMembers() const { return m_skipped; }

    // Both return the number of files written (0 on failure). A call made
    // while an operation runs (from a handler) does nothing and returns 0.
    int Add();
    int Extract();

    // The outcome of the last operation: Failed() and the message it reported.
    bool Failed() const { return !m_lastError.isEmpty(); }
    const QString& LastError() const { return m_lastError; }

private:
    int runAdd();
    int runExtract();
    void fail(const QString& message);
    void inform(const QString& message) const;

    QStringList m_fileSpecs;
    QString m_archiveName;
    QString m_extractBaseDir;
    int m_compressionLevel = 5;
    ExtractOptionSet m_extractOptions = ExtractOverwrite;
    bool m_verbose = false;
    bool m_trace = false;
    MessageHandler m_onMessage;
    ProgressHandler m_onProgress;
    MemberValidator m_validate;
    ReplaceGuard m_beforeReplace;
    MemberFilter m_filter;
    QStringList m_skipped;
    QString m_lastError;
    bool m_running = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TZipArchiver::ExtractOptionSet)

} // namespace qv
