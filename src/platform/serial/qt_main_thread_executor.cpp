#include "platform/serial/qt_main_thread_executor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <mutex>

namespace kestrel::platform::serial {

struct QtMainThreadExecutor::Receiver {
    std::mutex mutex;
    QObject* object = nullptr;  // guarded by mutex
};

QtMainThreadExecutor::QtMainThreadExecutor() : receiver_(std::make_shared<Receiver>()) {
    // A child of the application, so that it goes (and posting stops) when the
    // application does, whichever of the two is torn down first.
    auto* object = new QObject(QCoreApplication::instance());
    receiver_->object = object;
    std::weak_ptr<Receiver> weak = receiver_;
    QObject::connect(object, &QObject::destroyed, [weak] {
        if (auto receiver = weak.lock()) {
            std::lock_guard lock(receiver->mutex);
            receiver->object = nullptr;
        }
    });
}

QtMainThreadExecutor::~QtMainThreadExecutor() {
    QObject* object = nullptr;
    {
        std::lock_guard lock(receiver_->mutex);
        std::swap(object, receiver_->object);
    }
    delete object;  // drops the tasks still queued for it
}

void QtMainThreadExecutor::post(std::function<void()> task) {
    std::lock_guard lock(receiver_->mutex);
    if (!receiver_->object) return;
    QMetaObject::invokeMethod(receiver_->object, std::move(task), Qt::QueuedConnection);
}

}  // namespace kestrel::platform::serial
