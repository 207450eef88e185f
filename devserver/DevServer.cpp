/*
 * Assembles a local development API server from a private data folder, a signing secret, a
 * migrated database and the stores built on it. It also creates the action modules registered with
 * Brain and an HTTP server whose requests pass through ApiRouter. The constructor builds
 * everything in dependency order and hands each database commit to the realtime hub, which
 * publishes the changed rows. listen binds the loopback address with the configured limits and
 * records the port that apiUrl reports. The destructor stops HTTP first and then detaches the
 * commit listener.
 */
#include "DevServer.h"

#include "Json.h"
#include "admin/AdminControls.h"
#include "auth/AuthService.h"
#include "auth/Authenticator.h"
#include "auth/CodeMailbox.h"
#include "auth/SigningSecret.h"
#include "auth/TokenIssuer.h"
#include "db/Database.h"
#include "db/Migrations.h"
#include "functions/AccountDeletion.h"
#include "functions/Brain.h"
#include "functions/AccountActions.h"
#include "functions/AlwaysAllowActions.h"
#include "functions/ForegroundRules.h"
#include "judgement/LiveWordEmbedding.h"
#include "functions/CommitmentCreation.h"
#include "functions/ContextActions.h"
#include "functions/LearningActions.h"
#include "functions/ReportActions.h"
#include "functions/DeviceLinks.h"
#include "functions/PickupActions.h"
#include "functions/PlanActions.h"
#include "functions/CoachTurns.h"
#include "functions/DayDumpActions.h"
#include "functions/ShapeTurns.h"
#include "functions/QelAi.h"
#include "functions/SpeechToText.h"
#include "platform/SphinxDecoder.h"
#include "functions/SessionActions.h"
#include "functions/SessionReadReplies.h"
#include "functions/WitnessLinks.h"
#include "http/ApiHttpServer.h"
#include "http/ApiRouter.h"
#include "http/RequestLog.h"
#include "realtime/RealtimeHub.h"
#include "rest/RestHandler.h"
#include "session/CommitmentStore.h"
#include "session/DayPlan.h"
#include "session/DaySweep.h"
#include "session/ProfileState.h"
#include "session/SessionEventLog.h"
#include "session/SessionStore.h"
#include "storage/StorageHandler.h"

#include <QHostAddress>
#include <QWebSocket>
#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// File names inside the data folder; kManifest is also the public storage name of the version
// manifest.
constexpr const char* kDatabaseFile = "zelkor-devserver.sqlite3";
constexpr const char* kCodesFile = "one-time-codes.txt";
constexpr const char* kManifest = "latest.json";

// The word vectors the program uses: where it finds them, else the table
// this build made. None found leaves classify_foreground to its fixed rules.
std::filesystem::path wordVectorTable()
{
    if (auto found = LiveWordEmbedding::findTable()) return *found;
    return ZELKOR_BUILT_WORD_VECTORS;
}

// A new folder is made readable by its owner alone; one that exists keeps
// the permissions its owner gave it, unless others could change what the
// server reads from it.
void makePrivateFolder(const std::filesystem::path& folder)
{
    // The error_code overloads keep exists and create_directories from throwing, so a real failure
    // shows up at mkdir or stat below.
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
        if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
        // EEXIST is accepted because the folder may appear between the check and mkdir; the stat
        // below still checks whatever is there.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw std::runtime_error("cannot create the data folder " + folder.string());
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) throw std::runtime_error("the data folder " + folder.string() + " is not a folder");
    // The folder is rejected if another user owns it or if group or others can write to it. For
    // example, mode 0775 fails on its group write bit, while 0755 or 0700 owned by this user
    // passes.
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)))
        throw std::runtime_error("the data folder " + folder.string() + " can be changed by other users; make it yours alone (chmod 700) or choose another with --data-dir");
}

} // namespace

DevServer::DevServer(const DevServerSettings& settings, const Clock& clock) : settings_(settings), clock_(clock)
{
    makePrivateFolder(settings_.dataDir);
    // The folder is checked before the secret is loaded from it; several consumers below get a
    // secret derived from this one under their own label (otp, witness, pairing or storage).
    const std::string secret = SigningSecret::load(settings_.jwtSecret, settings_.dataDir);
    db_ = std::make_unique<Database>(settings_.dataDir / kDatabaseFile);
    // Migrations run before any store is built on the database.
    Migrations::apply(*db_);

    mailbox_ = std::make_unique<CodeMailbox>(codesFile());
    auth_ = std::make_unique<Authenticator>(*db_, clock_, settings_.publishableKey, secret);
    issuer_ = std::make_unique<TokenIssuer>(*db_, clock_, secret);
    sessions_ = std::make_unique<SessionStore>(*db_);
    commitments_ = std::make_unique<CommitmentStore>(*db_);
    profiles_ = std::make_unique<ProfileState>(*db_);
    // Each constructor is handed references to objects already built, so stores come first; the
    // event log, for example, needs sessions and commitments.
    eventLog_ = std::make_unique<SessionEventLog>(*db_, *sessions_, *commitments_);
    dayPlan_ = std::make_unique<DayPlan>(*commitments_);
    daySweep_ = std::make_unique<DaySweep>(*commitments_, *profiles_);
    realtime_ = std::make_unique<RealtimeHub>(*db_, clock_, *auth_);
    // Every committed batch of row changes goes to the hub. The lambda holds a raw pointer, which
    // is why the destructor clears the listener.
    db_->setCommitListener([hub = realtime_.get()](const std::vector<RowChange>& changes) { hub->publish(changes); });

    rest_ = std::make_unique<RestHandler>(*db_, clock_, *auth_, *eventLog_, *sessions_);
    authService_ = std::make_unique<AuthService>(*db_, clock_, *auth_, *issuer_, *mailbox_, SigningSecret::derive(secret, "otp"),
        AuthService::IdentityIssuer{settings_.idTokenIssuer, settings_.idTokenSecret});
    brain_ = std::make_unique<Brain>(*db_, clock_, *daySweep_);
    readReplies_ = std::make_unique<SessionReadReplies>();
    sessionActions_ = std::make_unique<SessionActions>(*db_, *sessions_, *commitments_, *eventLog_, *dayPlan_, *readReplies_);
    // Each action module is built and then registers itself with brain_, so brain_ has to exist
    // first.
    sessionActions_->registerWith(*brain_);
    planActions_ = std::make_unique<PlanActions>(*commitments_, *sessions_, *dayPlan_);
    planActions_->registerWith(*brain_);
    commitmentCreation_ = std::make_unique<CommitmentCreation>(*db_, *commitments_, *dayPlan_);
    commitmentCreation_->registerWith(*brain_);
    contextActions_ = std::make_unique<ContextActions>(*db_, *sessions_, *commitments_, *profiles_);
    contextActions_->registerWith(*brain_);
    accountActions_ = std::make_unique<AccountActions>(*db_, *profiles_);
    accountActions_->registerWith(*brain_);
    pickupActions_ = std::make_unique<PickupActions>(*db_);
    pickupActions_->registerWith(*brain_);
    reportActions_ = std::make_unique<ReportActions>(*db_, *sessions_);
    reportActions_->registerWith(*brain_);
    learningActions_ = std::make_unique<LearningActions>(*db_, *sessions_, *profiles_);
    learningActions_->registerWith(*brain_);
    words_ = std::make_unique<LiveWordEmbedding>(wordVectorTable());
    alwaysAllows_ = std::make_unique<AlwaysAllowActions>(*db_);
    alwaysAllows_->registerWith(*brain_);
    foregroundRules_ = std::make_unique<ForegroundRules>(*sessions_, *commitments_, *words_);
    foregroundRules_->registerWith(*brain_);
    // Day dumps take commitmentCreation_ and coach turns take dayDumps_, so these three must stay
    // in this order.
    dayDumps_ = std::make_unique<DayDumpActions>(*db_, *dayPlan_, *commitmentCreation_);
    dayDumps_->registerWith(*brain_);
    coachTurns_ = std::make_unique<CoachTurns>(*db_, *profiles_, *sessions_, *dayPlan_, *dayDumps_);
    coachTurns_->registerWith(*brain_);
    shapeTurns_ = std::make_unique<ShapeTurns>(*dayPlan_, *profiles_);
    shapeTurns_->registerWith(*brain_);
    qelAi_ = std::make_unique<QelAi>(*profiles_);
    // A speech model named in the settings is used; otherwise the decoder's default model folder
    // is used.
    speech_ = std::make_unique<SpeechToText>(settings_.speechModel ? *settings_.speechModel : SphinxDecoder::defaultModelFolder());
    witness_ = std::make_unique<WitnessLinks>(*db_, clock_, SigningSecret::derive(secret, "witness"));
    deviceLinks_ = std::make_unique<DeviceLinks>(*db_, clock_, *auth_, *issuer_, SigningSecret::derive(secret, "pairing"));
    // Deleting an account closes that user's realtime connections through the hub.
    deletion_ = std::make_unique<AccountDeletion>(*db_, [hub = realtime_.get()](const std::string& userId) { hub->closeUser(userId); });
    storage_ = std::make_unique<StorageHandler>(*db_, clock_, *auth_, SigningSecret::derive(secret, "storage"));
    admin_ = std::make_unique<AdminControls>(*db_, clock_, *rest_, *sessions_, *readReplies_, settings_.adminKey);

    // The manifest is written only when it is absent, so one already in storage is kept across
    // restarts.
    if (!storage_->hasPublic(kManifest))
        storage_->putPublic(kManifest, "application/json", Json{{"version", ZELKOR_VERSION}}.dump());

    log_ = std::make_unique<RequestLog>();
    router_ = std::make_unique<ApiRouter>(ApiRouter::Surfaces{*auth_, *authService_, *rest_, *brain_, *qelAi_, *witness_, *deviceLinks_, *deletion_, *storage_, *admin_, *speech_}, *log_);
    // Plain requests go to the router's handle; upgrades on the realtime path are checked first by
    // checkUpgrade.
    http_ = std::make_unique<ApiHttpServer>([router = router_.get()](const ApiRequest& request) { return router->handle(request); },
        ApiRouter::kRealtimePath, [router = router_.get()](const ApiRequest& request) { return router->checkUpgrade(request); });
    // Each signal drains every pending socket into the hub; using realtime_ as the context ties
    // this connection to the hub's lifetime.
    QObject::connect(http_.get(), &QAbstractHttpServer::newWebSocketConnection, realtime_.get(), [this] {
        while (auto socket = http_->nextPendingWebSocketConnection()) realtime_->accept(std::move(socket));
    });
}

DevServer::~DevServer()
{
    http_.reset(); // no request may arrive while the rest goes
    // Once serving has stopped, the hub must receive no further commits.
    db_->setCommitListener(nullptr);
}

quint16 DevServer::listen()
{
    RequestGate::Limits limits;
    limits.headDeadline = settings_.headDeadline;
    limits.idleTimeout = settings_.idleTimeout;
    limits.maxConnections = settings_.maxConnections;
    // The body size is limited per request by a function rather than by one fixed number.
    limits.maxBodyBytes = &ApiRouter::bodyLimitFor;
    // The server binds to the loopback address only, and the returned port is stored for apiUrl.
    port_ = http_->listenGated(QHostAddress::LocalHost, settings_.port, std::move(limits));
    return port_;
}

// This is meaningful only after listen has set port_; the host matches the loopback address that
// listen binds.
std::string DevServer::apiUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The mailbox built in the constructor uses this path inside the private data folder.
std::filesystem::path DevServer::codesFile() const { return settings_.dataDir / kCodesFile; }
