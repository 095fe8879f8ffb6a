// 7. The board and the servo, on the line the doctor opened: the board's start (the
// first answer ends the wait, as kestrel-cli's --settle does), the detection reply,
// and read exchanges timed against what the line needs.

#include <fmt/format.h>

#include "doctor/checks.h"
#include "platform/text_format.h"
#include "protocol/command_block.h"
#include "protocol/error_messages.h"
#include "protocol/leading_integer.h"
#include "protocol/mcu_contract.h"
#include "protocol/reply_frame.h"
#include "protocol/reply_layout.h"

namespace kestrel::doctor {

using platform::localized;
using Clock = BoardLine::Clock;
using std::chrono::milliseconds;

namespace {

// How often detection is sent again while the board may still be starting.
constexpr milliseconds kDetectRepeat{250};
// Answers to the repeated detections may still be on their way: the line must be
// quiet this long before the timed read.
constexpr milliseconds kQuiet{100};
constexpr milliseconds kMostQuietWait{1000};

std::vector<std::uint8_t> bytesOf(const protocol::CommandBlock& block) { return {block.begin(), block.end()}; }

// What one block from the line says.
struct Answer {
    enum class Kind { Other, Frame, ErrorReply, NotConnected } kind = Kind::Other;
    protocol::ReplyRecord record;
};

Answer judge(const std::vector<std::uint8_t>& block) {
    if (block.size() == 1 && block[0] == protocol::kNotConnectedNotice) return {Answer::Kind::NotConnected, {}};
    // Broken blocks and frames too short for their code's layout are passed over, as
    // the program's own reception passes them over.
    if (!protocol::isWholeFrame(block) || block.size() <= protocol::kFrameCodeIndex) return {};
    auto record = protocol::replyRecordOf(block);
    const std::size_t needed = protocol::requiredReplyElements(record[protocol::kFrameCodeIndex]);
    if (needed == 0 || record.size() < needed) return {};
    if (record[protocol::kFrameCodeIndex] == std::to_string(protocol::command::ErrorMessage)) {
        return {Answer::Kind::ErrorReply, std::move(record)};
    }
    return {Answer::Kind::Frame, std::move(record)};
}

bool hasCode(const Answer& answer, std::uint8_t code) {
    return answer.kind == Answer::Kind::Frame && answer.record[protocol::kFrameCodeIndex] == std::to_string(code);
}

std::string millisecondsText(Clock::duration elapsed) {
    return std::to_string(std::chrono::duration_cast<milliseconds>(elapsed).count());
}

// How a run on the line ends: an answer, the line's end, the time, or a stop.
struct Awaited {
    std::optional<Answer> answer;
    std::optional<Clock::time_point> at;
    bool gone = false;
    bool cancelled = false;
};

class BoardSession {
public:
    BoardSession(Facts& facts, BoardLine& line, const BoardTiming& timing)
        : facts_(facts), line_(line), timing_(timing), device_(facts.target()->device) {}

    std::vector<CheckResult> run() {
        const auto& opened = *facts_.opened;
        if (const auto* failure = std::get_if<platform::serial::OpenFailure>(&opened)) {
            return {openFailed(*failure), notMeasured()};
        }
        CheckResult board = detect();
        if (board.mark != Mark::Pass) return {board, notMeasured()};
        return {board, timeRead()};
    }

private:
    CheckResult openFailed(const platform::serial::OpenFailure& failure) {
        using Kind = platform::serial::OpenFailure::Kind;
        const std::string fix = failure.kind == Kind::Busy               ? localized("doctor_board_busy_fix")
                                : failure.kind == Kind::PermissionDenied ? localized("doctor_board_access_fix")
                                : failure.kind == Kind::NotFound         ? localized("doctor_board_gone_fix")
                                : failure.kind == Kind::NotASerialPort   ? localized("doctor_board_not_serial_fix")
                                                                         : localized("doctor_board_open_other_fix");
        return failed("board", Stage::Port, fill(localized("doctor_board_open_failed"), {failure.message.shown}), fix);
    }

    CheckResult notMeasured() { return resultFor("reply_time", Mark::Warning, localized("doctor_reply_time_not_run")); }

    static CheckResult failed(const std::string& id, Stage stage, std::string seen, std::string fix = {}) {
        auto result = resultFor(id, Mark::Failure, std::move(seen), std::move(fix));
        result.stage = stage;
        return result;
    }

    // Waits for a block that `wanted` accepts, or the error reply or notice, until
    // `deadline`.
    template <typename Wanted>
    Awaited await(Clock::time_point deadline, Wanted wanted) {
        Awaited out;
        for (;;) {
            if (timing_.cancelled && timing_.cancelled()) {
                out.cancelled = true;
                return out;
            }
            const auto slice = std::min(deadline, Clock::now() + milliseconds(50));
            if (auto block = line_.receive(slice)) {
                Answer answer = judge(block->bytes);
                if (answer.kind == Answer::Kind::ErrorReply || answer.kind == Answer::Kind::NotConnected ||
                    wanted(answer)) {
                    out.answer = std::move(answer);
                    out.at = block->at;
                    return out;
                }
            } else if (line_.gone()) {
                out.gone = true;
                return out;
            }
            // Also after a block that answers nothing: a line that never stops
            // chattering must not keep the wait going.
            if (Clock::now() >= deadline) return out;
        }
    }

    // The line's end or a stop, as the board's result; none for an answer.
    std::optional<CheckResult> interrupted(const Awaited& awaited, const std::string& id) {
        if (awaited.cancelled) return resultFor(id, Mark::Warning, localized("doctor_cancelled"));
        if (awaited.gone) return failed(id, Stage::Port, localized("doctor_board_gone"), localized("doctor_board_gone_fix"));
        return std::nullopt;
    }

    std::optional<CheckResult> answeredWithTrouble(const Answer& answer, const std::string& id) {
        if (answer.kind == Answer::Kind::ErrorReply) {
            return failed(id, Stage::ControllerError,
                          fill(localized("doctor_board_error_reply"), {protocol::mcuErrorMessage(answer.record[3])}));
        }
        if (answer.kind == Answer::Kind::NotConnected) {
            return failed(id, Stage::ServoCount, localized("doctor_board_not_connected"),
                          localized("doctor_board_no_servo_fix"));
        }
        return std::nullopt;
    }

    CheckResult detect() {
        const auto start = Clock::now();
        const auto deadline = start + timing_.settle + timing_.timeout;
        const auto detection = bytesOf(protocol::commandBlock(protocol::command::InitServo));
        Awaited awaited;
        while (!awaited.answer) {
            if (!line_.send(detection)) return failed("board", Stage::Port, localized("doctor_board_gone"), localized("doctor_board_gone_fix"));
            awaited = await(std::min(deadline, Clock::now() + kDetectRepeat),
                            [](const Answer& answer) { return hasCode(answer, protocol::command::InitServo); });
            if (auto stop = interrupted(awaited, "board")) return *stop;
            if (!awaited.answer && Clock::now() >= deadline) {
                return failed("board", Stage::NoAnswer,
                              fill(localized("doctor_board_silent"),
                                   {device_, fmt::format("{:.1f}", std::chrono::duration<double>(deadline - start).count())}),
                              localized("doctor_board_silent_fix"));
            }
        }
        if (auto trouble = answeredWithTrouble(*awaited.answer, "board")) return *trouble;
        const int count = protocol::leadingInt32(awaited.answer->record[3]);
        const std::string after = fill(localized("doctor_board_answered"), {millisecondsText(*awaited.at - start)});
        CheckResult result;
        if (count == protocol::kOneServo) {
            result = resultFor("board", Mark::Pass, joined({after, localized("doctor_board_one_servo")}));
        } else if (count == protocol::kNoServo) {
            result = failed("board", Stage::ServoCount, joined({after, localized("no_servo")}),
                            localized("doctor_board_no_servo_fix"));
        } else if (count == protocol::kTwoOrMoreServos) {
            result = failed("board", Stage::ServoCount, joined({after, localized("there_are_more_than_one_servo")}),
                            localized("doctor_board_two_servos_fix"));
        } else {
            result = failed("board", Stage::ControllerError,
                            joined({after, fill(localized("doctor_board_odd_count"), {std::to_string(count)})}));
        }
        result.measured = count;
        return result;
    }

    // Lets the answers to earlier detections arrive, so that the timed read has the
    // line to itself.
    void waitForQuiet() {
        const auto latest = Clock::now() + kMostQuietWait;
        while (Clock::now() < latest && line_.receive(std::min(latest, Clock::now() + kQuiet))) {
        }
    }

    // The time of one read exchange: from the command's first byte written to the
    // reply's last byte read; none when it did not come (`trouble` says why).
    std::optional<Clock::duration> timeOneRead(std::optional<CheckResult>& trouble) {
        const int item = protocol::item::ServoId;
        const auto read = bytesOf(protocol::commandBlock(protocol::command::ReadSetting, {static_cast<std::uint8_t>(item)}));
        const auto sent = Clock::now();
        if (!line_.send(read)) {
            trouble = failed("reply_time", Stage::Port, localized("doctor_board_gone"), localized("doctor_board_gone_fix"));
            return std::nullopt;
        }
        const auto awaited = await(sent + timing_.timeout, [&](const Answer& answer) {
            return hasCode(answer, protocol::command::ReadSetting) && answer.record[3] == std::to_string(item);
        });
        if ((trouble = interrupted(awaited, "reply_time"))) return std::nullopt;
        if (!awaited.answer) {
            trouble = failed("reply_time", Stage::NoAnswer,
                             fill(localized("doctor_reply_time_no_answer"), {std::to_string(timing_.timeout.count())}));
            return std::nullopt;
        }
        if ((trouble = answeredWithTrouble(*awaited.answer, "reply_time"))) return std::nullopt;
        return *awaited.at - sent;
    }

    // The fastest of a few reads: what the line and the adapter cost, without a
    // moment's hold-up of this machine.
    CheckResult timeRead() {
        waitForQuiet();
        Clock::duration fastest = Clock::duration::max();
        for (int i = 0; i < kTimedReads; ++i) {
            std::optional<CheckResult> trouble;
            const auto took = timeOneRead(trouble);
            if (!took) return *trouble;
            fastest = std::min(fastest, *took);
        }
        const double ms = std::chrono::duration<double, std::milli>(fastest).count();
        const double ratio = ms / lineTimeOfReadMs();
        const std::string seen = fill(localized("doctor_reply_time_seen"),
                                      {std::to_string(kTimedReads), fmt::format("{:.2f}", ms), fmt::format("{:.2f}", ratio),
                                       fmt::format("{:.2f}", lineTimeOfReadMs())});
        auto result = ratio <= kSlowRatio ? resultFor("reply_time", Mark::Pass, seen)
                                          : resultFor("reply_time", Mark::Warning, seen, localized("doctor_reply_time_fix"));
        result.measured = ratio;
        return result;
    }

    static constexpr int kTimedReads = 3;
    // Above this many times the line's own time, replies are held back somewhere.
    static constexpr double kSlowRatio = 2.0;

    Facts& facts_;
    BoardLine& line_;
    const BoardTiming& timing_;
    std::string device_;
};

}  // namespace

std::vector<CheckResult> checkBoard(Facts& facts, BoardLine& line, const BoardTiming& timing) {
    if (!facts.target() || !facts.opened) return {notRun("board"), notRun("reply_time")};
    return BoardSession(facts, line, timing).run();
}

}  // namespace kestrel::doctor
