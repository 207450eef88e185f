#pragma once

#include "DevServerSettings.h"
#include "platform/Clock.h"

#include <filesystem>
#include <memory>
#include <string>

class AccountDeletion;
class AlwaysAllowActions;
class ForegroundRules;
class WordEmbedding;
class AdminControls;
class ApiHttpServer;
class ApiRouter;
class Authenticator;
class AuthService;
class Brain;
class CodeMailbox;
class CommitmentCreation;
class CommitmentStore;
class AccountActions;
class ContextActions;
class LearningActions;
class ReportActions;
class Database;
class DayPlan;
class DaySweep;
class DeviceLinks;
class PickupActions;
class PlanActions;
class ProfileState;
class CoachTurns;
class DayDumpActions;
class ShapeTurns;
class QelAi;
class SpeechToText;
class RealtimeHub;
class RequestLog;
class RestHandler;
class SessionActions;
class SessionReadReplies;
class SessionEventLog;
class SessionStore;
class StorageHandler;
class TokenIssuer;
class WitnessLinks;

// The local backend, built and wired in one place: the data folder and its
// SQLite file (schema made or moved forward at start), the signing secret,
// and every surface of the wire on one loopback port. Lives on one thread,
// which must run a Qt event loop; destroying it closes the port and the
// file.
class DevServer {
public:
    // Throws std::runtime_error when the data folder, the file or the
    // secret cannot be set up.
    DevServer(const DevServerSettings& settings, const Clock& clock);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Listens on 127.0.0.1 at the configured port (0 picks a free one);
    // answers the port, or 0 when it is taken.
    quint16 listen();

    std::string apiUrl() const;
    const std::string& publishableKey() const { return settings_.publishableKey; }
    const std::filesystem::path& dataDir() const { return settings_.dataDir; }
    std::filesystem::path codesFile() const;
    RealtimeHub& realtime() { return *realtime_; }

private:
    DevServerSettings settings_;
    const Clock& clock_;
    quint16 port_ = 0;
    std::unique_ptr<Database> db_;
    std::unique_ptr<CodeMailbox> mailbox_;
    std::unique_ptr<Authenticator> auth_;
    std::unique_ptr<TokenIssuer> issuer_;
    std::unique_ptr<SessionStore> sessions_;
    std::unique_ptr<CommitmentStore> commitments_;
    std::unique_ptr<ProfileState> profiles_;
    std::unique_ptr<SessionEventLog> eventLog_;
    std::unique_ptr<DayPlan> dayPlan_;
    std::unique_ptr<DaySweep> daySweep_;
    std::unique_ptr<RealtimeHub> realtime_;
    std::unique_ptr<RestHandler> rest_;
    std::unique_ptr<AuthService> authService_;
    std::unique_ptr<Brain> brain_;
    std::unique_ptr<SessionReadReplies> readReplies_; // test-only replies the admin controls set
    std::unique_ptr<SessionActions> sessionActions_;
    std::unique_ptr<PlanActions> planActions_;
    std::unique_ptr<CommitmentCreation> commitmentCreation_;
    std::unique_ptr<ContextActions> contextActions_;
    std::unique_ptr<AccountActions> accountActions_;
    std::unique_ptr<PickupActions> pickupActions_;
    std::unique_ptr<ReportActions> reportActions_;
    std::unique_ptr<LearningActions> learningActions_;
    std::unique_ptr<WordEmbedding> words_; // the program's word vectors, when the build made them
    std::unique_ptr<AlwaysAllowActions> alwaysAllows_;
    std::unique_ptr<ForegroundRules> foregroundRules_;
    std::unique_ptr<DayDumpActions> dayDumps_;
    std::unique_ptr<CoachTurns> coachTurns_;
    std::unique_ptr<ShapeTurns> shapeTurns_;
    std::unique_ptr<QelAi> qelAi_;
    std::unique_ptr<SpeechToText> speech_;
    std::unique_ptr<WitnessLinks> witness_;
    std::unique_ptr<DeviceLinks> deviceLinks_;
    std::unique_ptr<AccountDeletion> deletion_;
    std::unique_ptr<StorageHandler> storage_;
    std::unique_ptr<AdminControls> admin_;
    std::unique_ptr<RequestLog> log_;
    std::unique_ptr<ApiRouter> router_;
    std::unique_ptr<ApiHttpServer> http_;
};
