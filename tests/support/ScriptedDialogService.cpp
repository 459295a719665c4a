/*
 * Implements a fake DialogService that answers prompts from a first-in first-out queue of scripted
 * Answers and logs each prompt. Every dialog method builds a Prompt and goes through nextAnswer(),
 * which records the prompt, takes the queue head and turns a missing or Fail answer into a
 * reported failure. showMessage() and pathAnswer() then check that the answer's kind fits the
 * prompt and fall back to a cancel on any mismatch. Failures are reported, not thrown, so the code
 * under test always gets a value back.
 */
#include "ScriptedDialogService.h"

#include "Failure.h"

namespace qv::test {

namespace {

QString kindName(ScriptedDialogService::Kind kind) {
    switch (kind) {
    case ScriptedDialogService::Kind::Message:
        return QStringLiteral("message box");
    case ScriptedDialogService::Kind::OpenFile:
        return QStringLiteral("open-file dialog");
    case ScriptedDialogService::Kind::SaveFile:
        return QStringLiteral("save-file dialog");
    case ScriptedDialogService::Kind::Folder:
        return QStringLiteral("folder dialog");
    }
    // Reached only for a value outside the enumerators, which gives an empty name.
    return {};
}

QString buttonName(DialogService::Button button) {
    switch (button) {
    case DialogService::Button::Ok:
        return QStringLiteral("OK");
    case DialogService::Button::Cancel:
        return QStringLiteral("Cancel");
    case DialogService::Button::Yes:
        return QStringLiteral("Yes");
    case DialogService::Button::No:
        return QStringLiteral("No");
    }
    return {};
}

ScriptedDialogService::Prompt filePrompt(ScriptedDialogService::Kind kind,
                                         const DialogService::FileRequest& request) {
    // File prompts have no message text and a fixed Ok button set, so describe() shows their start
    // folder and filter instead.
    return {kind,
            DialogService::Icon::Plain,
            request.caption,
            {},
            DialogService::Buttons::Ok,
            request.filter,
            request.defaultSuffix,
            request.startFolder};
}

} // namespace

QString ScriptedDialogService::Prompt::describe() const {
    QString out = kindName(kind) + QStringLiteral(" \"") + caption + QLatin1Char('"');
    if (kind == Kind::Message) {
        QStringList names;
        for (Button button : buttonsOf(buttons))
            names.append(buttonName(button));
        // A Yes/No box captioned "Exit" reads: message box "Exit" [Yes/No]: "Sure?".
        out += QStringLiteral(" [%1]: \"%2\"").arg(names.join(QLatin1Char('/')), text);
    } else {
        out += QStringLiteral(" at \"%1\"").arg(startFolder);
        if (!filter.isEmpty())
            out += QStringLiteral(", filter \"%1\"").arg(filter);
    }
    return out;
}

ScriptedDialogService& ScriptedDialogService::install() {
    auto service = std::make_unique<ScriptedDialogService>();
    // The reference is taken before the unique_ptr is handed over; after the move, `service` is
    // empty.
    ScriptedDialogService& installed = *service;
    DialogService::install(std::move(service));
    return installed;
}

ScriptedDialogService& ScriptedDialogService::answerButton(Button button) {
    m_answers.append(Answer{AnswerKind::Button, button, {}});
    return *this;
}

ScriptedDialogService& ScriptedDialogService::answerFile(const QString& path) {
    m_answers.append(Answer{AnswerKind::File, Button::Ok, path});
    return *this;
}

ScriptedDialogService& ScriptedDialogService::answerFolder(const QString& path) {
    m_answers.append(Answer{AnswerKind::Folder, Button::Ok, path});
    return *this;
}

ScriptedDialogService& ScriptedDialogService::answerCancel() {
    m_answers.append(Answer{AnswerKind::Cancel, Button::Cancel, {}});
    return *this;
}

ScriptedDialogService& ScriptedDialogService::failIfAsked(const QString& reason) {
    // The reason is kept in Answer::text; the button value is only filler.
    m_answers.append(Answer{AnswerKind::Fail, Button::Cancel, reason});
    return *this;
}

QStringList ScriptedDialogService::messageTexts() const {
    QStringList texts;
    for (const Prompt& prompt : m_prompts) {
        if (prompt.kind == Kind::Message)
            texts.append(prompt.text);
    }
    return texts;
}

bool ScriptedDialogService::expectAllAnswersUsed(std::source_location where) {
    if (m_answers.isEmpty())
        return true;
    reportFailure(
        QStringLiteral("%1 scripted dialog answer(s) were not used").arg(m_answers.size()), where);
    return false;
}

void ScriptedDialogService::clear() {
    m_answers.clear();
    m_prompts.clear();
}

DialogService::Button ScriptedDialogService::showMessage(const Message& message) {
    const Prompt prompt{
        Kind::Message, message.icon, message.caption, message.text, message.buttons, {}, {}, {}};
    // cancelButtonOf() gives the reply for every non-answer below: no answer, Cancel, a wrong kind
    // or a button the box does not offer.
    const Button cancel = cancelButtonOf(message.buttons);
    const auto answer = nextAnswer(prompt);
    // No answer here means nothing was scripted or a failIfAsked answer was hit; nextAnswer() has
    // already reported any failure.
    if (!answer || answer->kind == AnswerKind::Cancel)
        return cancel;
    if (answer->kind != AnswerKind::Button) {
        fail(QStringLiteral("a file or folder answer was scripted for the %1")
                 .arg(prompt.describe()));
        return cancel;
    }
    // answerButton(Yes) on an Ok-only box fails here, and the box's cancel choice is returned.
    if (!buttonsOf(message.buttons).contains(answer->button)) {
        fail(QStringLiteral("the scripted button %1 is not offered by the %2")
                 .arg(buttonName(answer->button), prompt.describe()));
        return cancel;
    }
    return answer->button;
}

std::optional<QString> ScriptedDialogService::openFile(const FileRequest& request) {
    return pathAnswer(filePrompt(Kind::OpenFile, request), AnswerKind::File);
}

std::optional<QString> ScriptedDialogService::saveFile(const FileRequest& request) {
    return pathAnswer(filePrompt(Kind::SaveFile, request), AnswerKind::File);
}

std::optional<QString> ScriptedDialogService::chooseFolder(const FolderRequest& request) {
    // Folder prompts have no caption or filter; only the start folder is recorded.
    return pathAnswer(
        Prompt{Kind::Folder, Icon::Plain, {}, {}, Buttons::Ok, {}, {}, request.startFolder},
        AnswerKind::Folder);
}

std::optional<ScriptedDialogService::Answer>
ScriptedDialogService::nextAnswer(const Prompt& prompt) {
    // Recorded first, so prompts() also lists prompts that got no answer or failed.
    m_prompts.append(prompt);
    if (m_answers.isEmpty()) {
        // With failing switched off, an unscripted prompt is silently treated as cancelled.
        if (m_failOnUnscripted)
            fail(QStringLiteral("unscripted %1").arg(prompt.describe()));
        return std::nullopt;
    }
    // Each prompt uses up exactly one answer, even one that then turns out not to fit.
    const Answer answer = m_answers.takeFirst();
    if (answer.kind == AnswerKind::Fail) {
        fail(QStringLiteral("%1 asked where nothing may be asked%2")
                 .arg(prompt.describe(),
                      answer.text.isEmpty() ? QString() : QStringLiteral(": ") + answer.text));
        return std::nullopt;
    }
    return answer;
}

std::optional<QString> ScriptedDialogService::pathAnswer(const Prompt& prompt, AnswerKind fitting) {
    const auto answer = nextAnswer(prompt);
    // A Cancel answer fits any path prompt and yields nullopt, as a user cancelling would.
    if (!answer || answer->kind == AnswerKind::Cancel)
        return std::nullopt;
    // A File answer fits open and save dialogs alike; a Folder or Button answer on them fails, and
    // a File answer on a folder prompt fails too.
    if (answer->kind != fitting) {
        fail(QStringLiteral("the scripted answer does not fit the %1").arg(prompt.describe()));
        return std::nullopt;
    }
    return answer->text;
}

void ScriptedDialogService::fail(const QString& message) {
    // fail() passes no location, so every failure from this class is reported at this line,
    // prefixed with the class name.
    reportFailure(QStringLiteral("ScriptedDialogService: ") + message);
}

} // namespace qv::test
