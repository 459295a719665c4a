#pragma once

#include "components/widgets/DialogService.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <source_location>

namespace qv::test {

// A dialog service for tests: it answers every prompt from a queue of scripted
// answers and records every prompt for assertions. A prompt that the test did
// not script fails the test (unless setFailOnUnscripted(false)) and is
// answered as if the user had cancelled, so the code under test never blocks.
//
//     auto& dialogs = ScriptedDialogService::install();
//     dialogs.answerButton(DialogService::Button::Ok).answerFile(folder.filePath("a.qvq"));
//     ... run the code ...
//     QCOMPARE(dialogs.prompts().at(0).text, "Programm beenden ?");
//     QVERIFY(dialogs.expectAllAnswersUsed());
class ScriptedDialogService : public DialogService {
public:
    enum class Kind { Message, OpenFile, SaveFile, Folder };

    struct Prompt {
        Kind kind = Kind::Message;
        Icon icon = Icon::Plain; // messages only
        QString caption;
        QString text; // the message text
        Buttons buttons = Buttons::Ok;
        QString filter;        // file dialogs
        QString defaultSuffix; // file dialogs
        QString startFolder;   // file and folder dialogs

        QString describe() const;
    };

    // Installs a new scripted service as DialogService::instance() and
    // returns it; it stays installed until the next install().
    static ScriptedDialogService& install();

    // Answers for the coming prompts, in the order in which they will come.
    ScriptedDialogService& answerButton(Button button);
    ScriptedDialogService& answerFile(const QString& path); // an open or save dialog
    ScriptedDialogService& answerFolder(const QString& path);
    // Cancels a file or folder dialog, or closes a box without a choice.
    ScriptedDialogService& answerCancel();
    // The next prompt fails the test: nothing may be asked at this point.
    ScriptedDialogService& failIfAsked(const QString& reason = {});

    void setFailOnUnscripted(bool fail) { m_failOnUnscripted = fail; }

    const QList<Prompt>& prompts() const { return m_prompts; }
    QStringList messageTexts() const;
    qsizetype pendingAnswers() const { return m_answers.size(); }
    // Fails the test when scripted answers are left over.
    bool expectAllAnswersUsed(std::source_location where = std::source_location::current());
    // Forgets prompts and answers.
    void clear();

    Button showMessage(const Message& message) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> chooseFolder(const FolderRequest& request) override;

private:
    enum class AnswerKind { Button, File, Folder, Cancel, Fail };
    struct Answer {
        AnswerKind kind;
        Button button = Button::Ok;
        QString text; // path, or the reason of a failure
    };

    // Records `prompt` and takes the next answer; nullopt when it does not fit
    // (the test has then failed) and the prompt is to be cancelled.
    std::optional<Answer> nextAnswer(const Prompt& prompt);
    std::optional<QString> pathAnswer(const Prompt& prompt, AnswerKind fitting);
    void fail(const QString& message);

    QList<Answer> m_answers;
    QList<Prompt> m_prompts;
    bool m_failOnUnscripted = true;
};

} // namespace qv::test
