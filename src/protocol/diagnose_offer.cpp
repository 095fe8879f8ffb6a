/*
 * Holds one process-wide callback that opens the doctor; an empty one means no offer, and
 * installing another replaces it.
 */
#include "protocol/diagnose_offer.h"

namespace kestrel::protocol {

namespace {

std::function<void()>& offer() {
    static std::function<void()> open;
    return open;
}

}  // namespace

void setDiagnoseOffer(std::function<void()> open) { offer() = std::move(open); }

bool diagnoseOffered() { return static_cast<bool>(offer()); }

void openDiagnosis() {
    if (offer()) offer()();
}

}  // namespace kestrel::protocol
