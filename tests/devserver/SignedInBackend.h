#pragma once

#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "FakeKeychain.h"
#include "InterceptingTransport.h"
#include "TempFolder.h"
#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "backend/SupabaseClient.h"
#include "platform/LiveClock.h"
#include "platform/LiveMainQueue.h"
#include "store/SessionStore.h"

#include <chrono>
#include <memory>
#include <string>

// The program's backend client, token gate and gated calls on the real event
// loop against a local backend of their own; a fixture's base, so the
// services it adds can take these in their initialisers.
struct SignedInBackend {
    DevServerHarness server;
    DevServerClient client{server};
    LiveClock clock;
    LiveMainQueue queue;
    InterceptingTransport http;
    FakeKeychain keychain;
    TempFolder folder;
    SessionStore store{"auth-session", folder / "QELDesktop", keychain, clock};
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{server.url(), server.publishableKey()}, http, queue, clock);
    std::shared_ptr<TokenGate> gate = std::make_shared<TokenGate>(*supa, store, queue, clock);
    std::shared_ptr<GatedCalls> calls = std::make_shared<GatedCalls>(*gate, *supa, queue, clock);
    DevServerClient::User user;

    // Signs `email` in on the local backend and hands its fresh tokens (an
    // hour to live) to the gate, as a finished sign-in would.
    const DevServerClient::User& signIn(const std::string& email)
    {
        user = client.signIn(email);
        const double now = std::chrono::duration<double>(clock.now().time_since_epoch()).count();
        gate->install(AuthSession{user.accessToken, user.refreshToken, now + 3600, user.id, user.email});
        return user;
    }
};
