/*
 * Runs one serial port: opens and closes the device, writes to it, and passes what a PortReader
 * finds to the delegate. The reader's callbacks only put events into the inbox, and deliver()
 * later handles them on the main thread. Each open() attempt starts a new session number, which
 * every event carries, so that late events of an earlier session can be told apart. The reader has
 * to be stopped before the device is closed, since it uses the same descriptor.
 */
#include "platform/serial/posix_serial_port.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/text_format.h"

namespace kestrel::platform::serial {

namespace {
// How long sendData may wait for room in a full output buffer before it gives up.
constexpr int kWriteBudgetMs = 200;

// The reader passes on only the failed call and its errno; the words are made here, when deliver()
// runs. A device closed under the reader has no errno to show.
Message describe(const ReadFailure& failure) {
    const Message why = systemError(failure.error);
    switch (failure.call) {
        case ReadFailure::Call::Wait: return message("port_wait_failed", "waiting for data failed: %@", {why});
        case ReadFailure::Call::Read: return message("port_read_failed", "read failed: %@", {why});
        case ReadFailure::Call::ClosedUnderReader: break;
    }
    return message("port_closed_under_reader", "the device was closed under the reader");
}
}  // namespace

std::shared_ptr<PosixSerialPort> PosixSerialPort::create(std::string name, std::string path,
                                                         std::shared_ptr<MainThreadExecutor> executor,
                                                         StreamCutterFactory cutters) {
    std::shared_ptr<PosixSerialPort> port(
        new PosixSerialPort(std::move(name), std::move(path), std::move(executor), std::move(cutters)));
    // The port owns the inbox, and the inbox keeps this handler, so a strong reference in it would
    // keep the port alive for ever.
    std::weak_ptr<PosixSerialPort> weak = port;
    port->inbox_ = MainThreadInbox<Event>::create(
        *port->executor_,
        [weak](Event& event) {
            // Hold the port while its delegate runs: the delegate may drop it.
            if (auto self = weak.lock()) self->deliver(event);
        },
        inboxBound(port->name_));
    return port;
}

InboxBound<PosixSerialPort::Event> PosixSerialPort::inboxBound(std::string name) {
    InboxBound<Event> bound;
    bound.maxItems = kInboxMaxBlocks;
    bound.maxBytes = kInboxMaxBytes;
    bound.bytesOf = [](const Event& event) { return event.data.size(); };
    // When the inbox is over its bounds, blocks that are not whole frames go first and whole
    // frames last. Opened, Removed and Error events are never shed, as the delegate could not
    // recover a lost one.
    bound.shedding = [](const Event& event) {
        if (event.kind != Event::Kind::Data) return Shedding::Never;
        return event.wholeFrame ? Shedding::Last : Shedding::First;
    };
    bound.episodeEnded = [name = std::move(name)](const DropEpisode& episode) {
        // Under a flood the inbox can fall behind and catch up many times a second.
        logRepeated("Serial port … received bytes dropped", LogDetail::Event,
                    "Serial port {}: {} received bytes dropped ({} blocks), the program fell behind the line", name,
                    episode.bytes, episode.items);
    };
    return bound;
}

PosixSerialPort::PosixSerialPort(std::string name, std::string path, std::shared_ptr<MainThreadExecutor> executor,
                                 StreamCutterFactory cutters)
    : name_(std::move(name)), path_(std::move(path)), executor_(std::move(executor)), cutters_(std::move(cutters)) {}

PosixSerialPort::~PosixSerialPort() {
    // No callbacks from a port that is going away.
    stopReading();
}

void PosixSerialPort::open() {
    if (isOpen()) return;
    // Counted before the attempt, so even a failed open makes the events of the previous session
    // stale.
    ++session_;
    removalReported_ = false;
    auto result = openSerialDevice(path_, baud_);
    if (auto* failure = std::get_if<OpenFailure>(&result)) {
        reportError(failure->message);
        return;
    }
    device_ = std::move(std::get<DeviceHandle>(result));
    Event opened;
    opened.kind = Event::Kind::Opened;
    opened.session = session_;
    // Put before the reader exists, so no block of this session can enter the inbox ahead of it.
    inbox_->put(std::move(opened));

    const std::uint64_t session = session_;
    // The callbacks run on the reader's thread. They hold the inbox weakly and never the port, and
    // carry a copy of the session number, so a block keeps the session it was read in.
    std::weak_ptr<MainThreadInbox<Event>> inbox = inbox_;
    ReaderCallbacks callbacks;
    callbacks.block = [inbox, session](Block block, std::chrono::steady_clock::time_point readAt, bool wholeFrame) {
        Event event;
        event.kind = Event::Kind::Data;
        event.session = session;
        event.data = std::move(block);
        event.wholeFrame = wholeFrame;
        event.readAt = readAt;
        if (auto target = inbox.lock()) target->put(std::move(event));
    };
    callbacks.gone = [inbox, session] {
        Event event;
        event.kind = Event::Kind::Removed;
        event.session = session;
        if (auto target = inbox.lock()) target->put(std::move(event));
    };
    callbacks.failed = [inbox, session](ReadFailure failure) {
        Event event;
        event.kind = Event::Kind::Error;
        event.session = session;
        event.readFailure = failure;
        if (auto target = inbox.lock()) target->put(std::move(event));
    };
    // The thread starts inside this constructor, so the device and the callbacks must be ready by
    // now.
    reader_ = std::make_unique<PortReader>(device_.fd(), cutters_(), std::move(callbacks), baud_);
}

void PosixSerialPort::close() {
    if (!isOpen()) return;
    // This joins the thread. It must come before the descriptor is closed, or the reader could
    // poll a closed or reused one, and before the discard below, as the reader can add blocks
    // until it has ended.
    stopReading();
    device_.reset();
    // Blocks of this session that have not been handed over belong to nobody now.
    const std::uint64_t session = session_;
    // Only data is dropped: an error or removal still waiting reaches deliver() after the close.
    inbox_->discardIf([session](const Event& event) {
        return event.session == session && event.kind == Event::Kind::Data;
    });
    if (delegate_) delegate_->serialPortWasClosed(*this);
}

void PosixSerialPort::closeQuietly() {
    stopReading();
    device_.reset();
    // Unlike close(), this drops errors and removals too and does not tell the delegate.
    inbox_->discardIf([](const Event&) { return true; });
}

void PosixSerialPort::stopReading() {
    if (reader_) reader_->stop();
    reader_.reset();
}

void PosixSerialPort::setBaudRate(int baud) {
    if (!isSupportedBaudRate(baud)) {
        reportError(unsupportedBaudRate(name_, baud));
        return;
    }
    // Kept even while the port is closed: the next open() uses it.
    baud_ = baud;
    Message error;
    if (isOpen() && !setDeviceBaudRate(device_.fd(), baud, &error)) {
        reportError(message("port_cannot_set_baud", "cannot set %@ baud on %@: %@",
                            {verbatim(std::to_string(baud)), verbatim(path_), error}));
    }
    // The reader works out from the speed how long it may sleep through a frame.
    if (reader_) reader_->setBaudRate(baud);
}

// May block the caller while the output buffer is full. On failure part of the data may already
// have gone out; the error reported says how much.
bool PosixSerialPort::sendData(const std::uint8_t* data, std::size_t size) {
    if (!isOpen()) return false;
    std::size_t written = 0;
    int budget = kWriteBudgetMs;
    while (written < size) {
        const ssize_t count = ::write(device_.fd(), data + written, size - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN && budget > 0) {
            // The output buffer is full: wait a little for the line to drain.
            pollfd out{device_.fd(), POLLOUT, 0};
            const auto started = std::chrono::steady_clock::now();
            ::poll(&out, 1, budget);
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started);
            // At least 1 ms is charged for each wait, so that polls returning at once still use up
            // the budget. Waits of 80 ms and 0 ms leave 200 - 80 - 1 = 119 ms.
            budget -= std::max<int>(1, static_cast<int>(waited.count()));
            continue;
        }
        // EAGAIN gets here only once the budget is spent, and then means a line that does not
        // drain; so does a write that returned 0.
        const Message why = count < 0 && errno != EAGAIN ? systemError(errno)
                                                         : message("port_line_does_not_drain", "the line does not drain");
        reportError(message("port_write_failed", "write to %@ failed after %@ of %@ bytes: %@",
                            {verbatim(path_), verbatim(std::to_string(written)), verbatim(std::to_string(size)), why}));
        return false;
    }
    return true;
}

// Puts the same event as the reader's gone callback; if both arrive in one session, deliver() acts
// on the first alone.
void PosixSerialPort::deviceRemoved() {
    Event event;
    event.kind = Event::Kind::Removed;
    event.session = session_;
    inbox_->put(std::move(event));
}

void PosixSerialPort::reportError(Message message) {
    Event event;
    event.kind = Event::Kind::Error;
    event.session = session_;
    event.error = std::move(message);
    inbox_->put(std::move(event));
}

void PosixSerialPort::deliver(Event& event) {
    const bool current = event.session == session_;
    switch (event.kind) {
        case Event::Kind::Opened:
            // The port may have been closed, or opened anew, before this event was handled.
            if (current && isOpen() && delegate_) delegate_->serialPortWasOpened(*this);
            break;
        case Event::Kind::Data:
            if (!current || !isOpen()) break;
            // Set before the delegate is called, so it already belongs to the block being handed
            // over.
            lastBlockReadAt_ = event.readAt;
            if (delegate_) delegate_->serialPortDidReceiveData(*this, event.data);
            break;
        case Event::Kind::Removed:
            if (!current || removalReported_) break;
            // Marked before the delegate runs; only the next open() clears it.
            removalReported_ = true;
            if (delegate_) delegate_->serialPortWasRemovedFromSystem(*this);
            close();  // nothing happens when the delegate has closed it already
            if (removalObserver_) removalObserver_();
            break;
        case Event::Kind::Error:
            // Errors are passed on whatever their session and even while the port is closed: a
            // failed open() leaves it closed, and its reason must still reach the delegate.
            if (event.readFailure) event.error = describe(*event.readFailure);
            if (delegate_) delegate_->serialPortDidEncounterError(*this, event.error);
            break;
    }
}

}  // namespace kestrel::platform::serial
