/*
 * Picks the live values out of a full register read and converts outcomes to and from their text
 * names. Both name functions search the same table, so a name written by one is read back by the
 * other as the same outcome.
 */
#include "checkup/checkup_record.h"

#include "protocol/mcu_contract.h"

namespace kestrel::checkup {

namespace item = protocol::item;

LiveValues liveValuesOf(const ItemValues& values) {
    const auto at = [&values](int number) { return values[static_cast<std::size_t>(number - 1)]; };
    return {at(item::StatusError), at(item::StatusDetail), at(item::PresentVoltage), at(item::PresentTemperature),
            at(item::PresentLoad)};
}

namespace {

constexpr struct {
    Outcome outcome;
    const char* name;
} kOutcomeNames[] = {
    {Outcome::Running, "running"},
    {Outcome::Completed, "completed"},
    {Outcome::Cancelled, "cancelled"},
    {Outcome::NoAnswer, "no_answer"},
};

}  // namespace

const char* outcomeName(Outcome outcome) {
    for (const auto& entry : kOutcomeNames) {
        if (entry.outcome == outcome) return entry.name;
    }
    // Reached only by a value without a row in the table, so a new Outcome needs its row there.
    return "running";
}

std::optional<Outcome> outcomeFromName(const std::string& name) {
    for (const auto& entry : kOutcomeNames) {
        if (name == entry.name) return entry.outcome;
    }
    return std::nullopt;
}

}  // namespace kestrel::checkup
