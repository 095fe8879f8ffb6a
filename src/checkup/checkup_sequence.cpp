/*
 * Runs a check-up one action at a time: next() picks the action, and the answer methods store what
 * came back and move the stage on. Each read sets pending_, and next() returns only Wait until an
 * answer, a miss or the end of the run clears it, so one request at most is out at a time. An
 * answer that does not match pending_ is dropped. The scheduling times are on the caller's clock,
 * while times in the record count from the first next(). finish() is the one way into Stage::Done.
 */
#include "checkup/checkup_sequence.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace kestrel::checkup {

namespace {

// Progress weights: the settings read and the final status read count half a sweep
// step each, the hold one step.
constexpr double kSettingsWeight = 0.5;
constexpr double kHoldWeight = 1.0;
constexpr double kFinalWeight = 0.5;

// An empty value takes the first reading as it is.
void raise(std::optional<int>& highest, int value) { highest = highest ? std::max(*highest, value) : value; }

}  // namespace

CheckupSequence::CheckupSequence(const CheckupPlan& plan, std::chrono::sys_seconds started) : plan_(plan) {
    // A plan that breaks the rules could send the servo where the user did not allow.
    if (auto problem = planProblem(plan)) throw std::invalid_argument("check-up plan: " + problem->english);
    targets_ = stepTargets(plan);
    record_.plan = plan;
    record_.started = started;
}

std::optional<int> CheckupSequence::currentTarget() const {
    // After the sweep stepIndex_ is one past the last target, so the target then comes from the
    // last recorded step instead.
    if (stage_ == Stage::Sweep && moveSent_) return targets_[static_cast<std::size_t>(stepIndex_)];
    if (stage_ == Stage::Settings || record_.steps.empty()) return std::nullopt;
    return record_.steps.back().target;
}

Action CheckupSequence::request(Pending what, Action::Kind kind) {
    pending_ = what;
    return Action{kind, 0, 0};
}

Action CheckupSequence::next(double now) {
    if (stage_ == Stage::Done) return Action{Action::Kind::Finished, 0, 0};
    if (!started_) {
        started_ = true;
        origin_ = now;
    }
    const double t = sinceStart(now);
    // Never moves back, so the hold's progress and countdown do not either if the caller passes an
    // earlier time.
    lastTime_ = std::max(lastTime_, t);
    // An answer is still awaited: nothing else goes out meanwhile.
    if (pending_ != Pending::None) return Action{Action::Kind::Wait, 0, now + plan_.pollInterval};

    switch (stage_) {
        case Stage::Settings:
            // Two reads in turn: the settings until they are in the record, then the position,
            // whose answer starts the sweep. A missed read is asked for again on the next call,
            // without waiting for nextPollAt_.
            if (!record_.settings) return request(Pending::Settings, Action::Kind::ReadSettings);
            return request(Pending::Position, Action::Kind::ReadPosition);
        case Stage::Sweep:
            if (!moveSent_) {
                moveSent_ = true;
                const int target = targets_[static_cast<std::size_t>(stepIndex_)];
                // Entered as the move is handed out, because the time-out test and positionRead()
                // take steps.back() as the step under way. A move has no answer, so pending_ stays
                // None.
                record_.steps.push_back(StepResult{target, t, false, 0, {}, {}, {}, {}, false});
                nextPollAt_ = now + plan_.pollInterval;
                return Action{Action::Kind::Move, target, 0};
            }
            // Tested only while no answer is awaited, so a read sent just before the time-out is
            // still taken in first.
            if (t - record_.steps.back().sentAt >= plan_.settleTimeout) {
                // A step that reached the band but never came to rest keeps its
                // settle time; its last reading is its final error.
                auto& step = record_.steps.back();
                if (!step.settled) step.settleTime = plan_.settleTimeout;
                finishStep(now);
                // The same moment is used again for what follows: the next Move, or the hold. This
                // cannot recurse for long, as a new step returns its Move straight away.
                return next(now);
            }
            return poll(now);
        case Stage::Hold:
            // With holdSeconds 0 this is true on the first call, and the hold is marked done
            // without a reading in it.
            if (now >= holdEndsAt_) {
                record_.hold.done = true;
                record_.hold.end = t;
                stage_ = Stage::Final;
                return next(now);
            }
            return poll(now);
        case Stage::Final:
            return request(Pending::Live, Action::Kind::ReadLive);
        case Stage::Done:
            break;
    }
    return Action{Action::Kind::Finished, 0, 0};
}

Action CheckupSequence::poll(double now) {
    if (now < nextPollAt_) {
        // In the hold, its end may come before the next poll.
        const double until = stage_ == Stage::Hold ? std::min(nextPollAt_, holdEndsAt_) : nextPollAt_;
        return Action{Action::Kind::Wait, 0, until};
    }
    // Looked at only when a poll is due, and then put ahead of the position read. With the default
    // intervals of 0.05 s and 0.5 s that makes roughly one live read for ten position polls.
    if (now >= nextLiveAt_) return request(Pending::Live, Action::Kind::ReadLive);
    return request(Pending::Position, Action::Kind::ReadPosition);
}

void CheckupSequence::startStep(double now) {
    // The move itself goes out from next(), which finds the flag cleared. nextLiveAt_ is left
    // alone, so the live reads keep their rhythm across steps.
    moveSent_ = false;
    nextPollAt_ = now;
}

void CheckupSequence::finishStep(double now) {
    record_.steps.back().ended = true;
    ++stepIndex_;
    if (stepIndex_ < stepCount()) {
        startStep(now);
    } else {
        startHold(now);
    }
}

void CheckupSequence::startHold(double now) {
    stage_ = Stage::Hold;
    record_.hold.started = true;
    record_.hold.target = record_.steps.back().target;
    record_.hold.start = sinceStart(now);
    holdEndsAt_ = now + plan_.holdSeconds;
    // The load and temperature at the start of the hold are read at once.
    nextPollAt_ = now;
    nextLiveAt_ = now;
}

void CheckupSequence::finish(Outcome outcome) {
    // The first outcome stands: a cancel() after completion changes nothing.
    if (stage_ == Stage::Done) return;
    // Must come before stage_ changes, since progress() returns finalProgress_ itself once the
    // stage is Done.
    finalProgress_ = outcome == Outcome::Completed ? 1.0 : progress();
    record_.outcome = outcome;
    stage_ = Stage::Done;
    pending_ = Pending::None;
}

void CheckupSequence::settingsRead(const ItemValues& values, double now) {
    if (pending_ != Pending::Settings) return;
    pending_ = Pending::None;
    missedInARow_ = 0;
    const double t = sinceStart(now);
    record_.settings = values;
    record_.servoId = values[0];
    record_.before = liveValuesOf(values);
    record_.samples.push_back(Sample{t, std::nullopt, std::nullopt, record_.before});
}

void CheckupSequence::noteLive(const LiveValues& values, double t) {
    record_.samples.push_back(Sample{t, currentTarget(), std::nullopt, values});
    if (stage_ == Stage::Sweep && !record_.steps.empty()) {
        raise(record_.steps.back().maxLoad, values.load);
        raise(record_.steps.back().maxTemperature, values.temperature);
    }
    if (stage_ == Stage::Hold) {
        auto& hold = record_.hold;
        // The first reading in the hold stays as the start and each one overwrites the end, so a
        // single reading serves as both. The read in Stage::Final does not count towards the hold.
        if (!hold.loadStart) hold.loadStart = values.load;
        if (!hold.temperatureStart) hold.temperatureStart = values.temperature;
        hold.loadEnd = values.load;
        hold.temperatureEnd = values.temperature;
    }
}

void CheckupSequence::liveRead(const LiveValues& values, double now) {
    if (pending_ != Pending::Live) return;
    pending_ = Pending::None;
    missedInARow_ = 0;
    const double t = sinceStart(now);
    noteLive(values, t);
    if (stage_ == Stage::Final) {
        record_.after = values;
        finish(Outcome::Completed);
        return;
    }
    nextLiveAt_ = now + plan_.liveInterval;
    // The position poll that the live read took the place of follows at once.
    nextPollAt_ = now;
}

void CheckupSequence::positionRead(int position, double now) {
    if (pending_ != Pending::Position) return;
    pending_ = Pending::None;
    missedInARow_ = 0;
    const double t = sinceStart(now);
    record_.samples.push_back(Sample{t, currentTarget(), position, std::nullopt});
    switch (stage_) {
        case Stage::Settings:
            record_.startPosition = position;
            stage_ = Stage::Sweep;
            nextLiveAt_ = now + plan_.liveInterval;
            startStep(now);
            return;
        case Stage::Sweep: {
            auto& step = record_.steps.back();
            // Taken before finalPosition is overwritten, to compare two readings in a row. For
            // target 356 and band 8, readings of 340, 349, 354, 354 settle at 349 (error 7) and
            // finish at the second 354, with a final error of 2.
            const std::optional<int> previous = step.finalPosition;
            step.finalPosition = position;
            step.finalError = step.target - position;
            if (!step.settled && std::abs(*step.finalError) <= plan_.settleBand) {
                // Arrived: the settle time ends here; the step goes on until the
                // servo comes to rest, so that the error left is the resting one.
                step.settled = true;
                step.settleTime = t - step.sentAt;
            } else if (step.settled && previous == position) {
                finishStep(now);
                return;
            }
            nextPollAt_ = now + plan_.pollInterval;
            return;
        }
        case Stage::Hold:
            raise(record_.hold.maxPositionError, std::abs(record_.hold.target - position));
            nextPollAt_ = now + plan_.pollInterval;
            return;
        case Stage::Final:
        case Stage::Done:
            return;
    }
}

void CheckupSequence::missed(double now) {
    if (pending_ == Pending::None) return;
    const Pending was = pending_;
    pending_ = Pending::None;
    ++record_.missed;
    // Any accepted answer sets this count back to 0, so only an unbroken run of misses ends the
    // check-up; record_.missed keeps the total.
    if (++missedInARow_ >= kMaxMissedInARow) {
        finish(Outcome::NoAnswer);
        return;
    }
    nextPollAt_ = now + plan_.pollInterval;
    // A missed live read waits a full interval in the sweep and the hold, so position polls go on
    // meanwhile.
    if (was == Pending::Live) nextLiveAt_ = now + plan_.liveInterval;
}

void CheckupSequence::cancel() { finish(Outcome::Cancelled); }

void CheckupSequence::linkLost() { finish(Outcome::NoAnswer); }

double CheckupSequence::progress() const {
    if (stage_ == Stage::Done) return finalProgress_;
    // With 5 steps the total is 0.5 + 5 + 1 + 0.5 = 7; while the third step runs, 2.5 of it is
    // done, about 36 percent.
    const double total = kSettingsWeight + stepCount() + kHoldWeight + kFinalWeight;
    double done = 0;
    switch (stage_) {
        case Stage::Settings: done = record_.settings ? kSettingsWeight / 2 : 0; break;
        case Stage::Sweep: done = kSettingsWeight + stepIndex_; break;
        case Stage::Hold: {
            const double length = plan_.holdSeconds;
            // A hold of zero length counts as complete, which also avoids dividing by zero.
            const double fraction = length > 0 ? std::clamp((lastTime_ - record_.hold.start) / length, 0.0, 1.0) : 1.0;
            done = kSettingsWeight + stepCount() + kHoldWeight * fraction;
            break;
        }
        case Stage::Final: done = kSettingsWeight + stepCount() + kHoldWeight; break;
        case Stage::Done: break;
    }
    return done / total;
}

std::string CheckupSequence::stepText() const {
    switch (stage_) {
        case Stage::Settings: return "Reading the settings";
        case Stage::Sweep:
            return fmt::format("Step {} of {}: moving to {}", stepIndex_ + 1, stepCount(),
                               targets_[static_cast<std::size_t>(stepIndex_)]);
        case Stage::Hold: {
            // Measured from the last next() call and rounded up below, so 2.3 s left shows as 3
            // and 0 appears only when the time is up.
            const double left = std::max(0.0, record_.hold.start + plan_.holdSeconds - lastTime_);
            return fmt::format("Holding {}: {} s left", record_.hold.target, static_cast<int>(std::ceil(left)));
        }
        case Stage::Final: return "Reading the status";
        case Stage::Done: break;
    }
    switch (record_.outcome) {
        case Outcome::Cancelled: return "Cancelled";
        case Outcome::NoAnswer: return "The servo stopped answering";
        default: return "Finished";
    }
}

}  // namespace kestrel::checkup
