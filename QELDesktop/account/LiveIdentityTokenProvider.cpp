/*
 * Answers every credential request with nothing, posted so that the completion runs later rather
 * than inside the call.
 */
#include "account/LiveIdentityTokenProvider.h"

#include "platform/MainQueue.h"

void LiveIdentityTokenProvider::requestCredential(std::function<void(std::optional<Credential>)> completion)
{
    queue_.post([completion = std::move(completion)] { completion(std::nullopt); });
}
