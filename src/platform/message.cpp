/*
 * Builds each text twice, once from the strings table and once in English, and keeps the two in
 * step through substitution and joining. message() fills both patterns, each with the values of
 * its own side, and sentences() joins finished messages through +=. The table is read from the
 * global services at each lookup, so those must be installed before a keyed message is built.
 */
#include "platform/message.h"

#include <cstring>

#include "platform/services.h"
#include "platform/text_format.h"

namespace kestrel::platform {

namespace {

// The table's text for `key`; the English when the table has none (it then gives
// the key back).
std::string tableText(const std::string& key, const std::string& english) {
    std::string text = services().strings->localized(key);
    return text == key ? english : text;
}

}  // namespace

// What goes between two sentences.
Message sentenceJoin() { return message("sentence_join", ". "); }

Message& Message::operator+=(const Message& more) {
    shown += more.shown;
    english += more.english;
    return *this;
}

Message operator+(Message first, const Message& second) { return first += second; }

std::vector<std::string> inEnglish(const std::vector<Message>& messages) {
    std::vector<std::string> english;
    english.reserve(messages.size());
    for (const auto& message : messages) english.push_back(message.english);
    return english;
}

// Braced initialisers are evaluated left to right, so the copy is taken before the move empties
// text.
Message verbatim(std::string text) { return {text, std::move(text)}; }

Message systemError(int error) { return verbatim(std::strerror(error)); }

Message message(const std::string& key, const std::string& english, const std::vector<Message>& values) {
    std::vector<std::string> shownValues, englishValues;
    shownValues.reserve(values.size());
    englishValues.reserve(values.size());
    for (const auto& value : values) {
        shownValues.push_back(value.shown);
        englishValues.push_back(value.english);
    }
    return {substituteObjects(tableText(key, english), shownValues), substituteObjects(english, englishValues)};
}

Message sentences(const std::vector<Message>& parts) {
    const Message join = sentenceJoin();
    Message out;
    for (const auto& part : parts) {
        // Skipping empty parts keeps joins between texts only: "A", "" and "B" give "A. B" in
        // English.
        if (part.empty()) continue;
        if (!out.empty()) out += join;
        out += part;
    }
    return out;
}

Message fullStop() { return message("full_stop", "."); }

std::string firstSentence(const std::string& shown) {
    // Searches for the join as the table gives it now, so the text must come from the same table.
    // "A. B" gives "A", without its full stop.
    const auto end = shown.find(sentenceJoin().shown);
    return end == std::string::npos ? shown : shown.substr(0, end);
}

}  // namespace kestrel::platform
