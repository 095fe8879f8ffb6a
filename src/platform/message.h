#pragma once
// Texts the program puts together for the user out of pieces: a reason, a path, a
// number, what the system said, advice. A window shows a message in the chosen
// language; the system log and the files the program writes (check-up reports, JSON
// output) keep its English form, which reads the same whatever the language.
//
// Each piece of wording is a strings-table text found by its key, with its English
// written beside the key in the code. The English is the message's English form, and
// the text shown when the table has nothing for the key, so that a program running
// without a table (the simulator, a fuzz target, a test) still says something a
// person can read.

#include <string>
#include <vector>

namespace kestrel::platform {

struct Message {
    std::string shown;    // in the chosen language
    std::string english;  // for the log and the files

    bool empty() const { return shown.empty() && english.empty(); }
    Message& operator+=(const Message& more);
};

Message operator+(Message first, const Message& second);

// The English forms of `messages`, in order (for the JSON a program writes).
std::vector<std::string> inEnglish(const std::vector<Message>& messages);

// A value that is the same in every language: a path, a number, a program's name, a
// text the system gives (strerror, which follows the system's own locale).
Message verbatim(std::string text);

// What the system says about the errno value `error` (strerror), in the system's own
// locale: the same in both forms.
Message systemError(int error);

// The text of `key` (`english` when the table has none), its "%@" marks filled by
// `values` in order, each in the same form. Formats with marks are texts, never
// printf formats: a value is copied as it stands.
Message message(const std::string& key, const std::string& english, const std::vector<Message>& values = {});

// What goes between two sentences: ". " in English.
Message sentenceJoin();

// Sentences one after the other, each without its final full stop, joined the way
// the language joins them: "A. B" in English.
Message sentences(const std::vector<Message>& parts);

// The full stop that ends the last of them.
Message fullStop();

// The first of the sentences a shown text was joined from (sentences() above): the
// reason alone, for a status line with room for one.
std::string firstSentence(const std::string& shown);

}  // namespace kestrel::platform
