// The loader: the caches through which the game gets its heavy resources (sprite sheets held
// through the engine's purges, widget trees parsed once and handed out again, the effect-to-sheet
// map, armatures loaded before a battle, the role names a battle needs). It also drives the
// start-up road: the resource record, the start-up XML, the version check, the update from the
// download list (deletes, downloads with MD5 checks and retries, the journal that lets an
// interrupted update resume), the scripts and the title, and after the login the preload steps.
//
// Everything runs on the game thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "Classes/app/InstanceBasic.h"
#include "engine/core/Dictionary.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/ui/Widget.h"

class JournalWriter;
class ModelBase;
class ModelProBase;
namespace lune {
class HttpResponse;
}

class LoaderManager : public InstanceBasic {
public:
    // Made on first use; deleted with the other singletons at teardown.
    static LoaderManager* getInstance();
    // The instance when there is one, else null.
    static LoaderManager* current();

    // ---- Sprite sheets ----
    // Holds the sheet (list file and picture, both version-mapped) so that purges of unused
    // frames and textures keep it. Holding is not counted: a second add does nothing, one remove
    // lets go. Frames already cached stay the same objects. An empty picture name adds the frames
    // with the sheet's own picture and holds only the frames (recorded as "", so a later add with
    // a picture takes the sheet again).
    static void addSpriteFrameRes(const std::string& plist, const std::string& png);
    static void removeSpriteFrameRes(const std::string& plist, const std::string& png);
    // One extra reference on every cached frame the list file names, kept for the run.
    static void retainCommonRes(const std::string& plist);
    // The preload step of one sheet: when name + ".png" exists, its frames are added with the
    // texture already cached for it and held for the run. Always advances the preload step.
    static void initSpriteFrames(const std::string& name);

    // ---- Widget trees ----
    // An instance of the layout that is not on screen: one handed out before and taken off
    // screen since (in whatever state it was left), a clone when all are in use, or a fresh read
    // of the file. Null when the file cannot be read. Every instance stays cached for the run.
    static lune::UIWidget* getUIWidgetByName(const std::string& name);
    // Forgets every cached instance of the layout.
    static void removeUIWidgetByName(const std::string& name);
    // Puts a tree of that layout back as its file gives it, taking away what a screen added (and
    // with it their listeners) when the screen goes; a tree handed out again is put back anyway.
    static void restoreUIWidget(const std::string& name, lune::UIWidget* widget);

    // ---- Effects ----
    // The base name of the sprite sheet holding an effect; empty when unknown.
    static std::string getEffResName(const std::string& effectName);

    // ---- Armatures before a battle ----
    // Loads the armatures of the listed roles that are not loaded yet, asynchronously, then raises
    // "animationLoadComplete" and eventName (when not empty). Refused, logged, while a load runs.
    void loadAnimationByListData(const Json::Value& list, const std::string& eventName);
    // Progress of that load (0 .. 1); the events come at 1.
    void dataLoaded(float percent);
    bool isAnimationLoading() const { return m_animationLoading; }
    const std::string& animationEventName() const { return m_animationEventName; }

    // ---- Role names a battle needs ----
    // Where the role lists come from. The tutorial, player and battle classes install their
    // answers; a source left empty answers none (no tutorial step, no player, an empty team).
    struct RoleSources {
        std::function<ModelProBase*()> nowGuideData;                            // the tutorial's current step
        std::function<lune::Object*()> currentPlayer;                            // the signed-in player
        std::function<std::vector<ModelBase*>(lune::Object* player)> teamRoles;  // role models of a team
        std::function<lune::Object*()> pvpOpponent;  // in a player-versus-player battle, the opponent
    };
    static void setRoleSources(RoleSources sources);
    static const RoleSources& roleSources();

    // Role names (and their changed forms) of the player's team, of the tutorial's line-up when
    // mode is 1 and the current step asks for it, plus the fallback hero when fewer than 15 were
    // found. May hold duplicates.
    std::vector<std::string> getNeedLoadRoleNameByPlayer(lune::Object* player, int mode);
    // The names of the current player and, in a player-versus-player battle, the opponent's: a
    // JSON array of texts, each once, first occurrence kept.
    Json::Value getNeedLoadAllRoleName();

    // ---- The start-up road ----
    // The root scene starts the game through this road (the record and the loading screen at
    // once, the start-up XML 0.2 s later).
    static void installRoad();
    // Reads the resource record ("res.myData", or the packaged "localRes.myData") and sets up the
    // version map; a newer packaged set retires every file the old record named.
    void getOldResMap();
    // Removes the "*.tmp" and "*.part" files under the writable directory: a save killed between
    // writing its temporary file and renaming it leaves one behind. Called by getOldResMap, before
    // anything of this launch saves. Returns how many went.
    static std::size_t removeLeftovers();
    void initLoadResNoDelay() { initLoadRes(false); }
    // Fetches the start-up XML (the "uc" channel waits for its SDK unless forced).
    void initLoadRes(bool force);
    // Every download of the road comes back here; the tag tells what it was.
    void onGetResFinished(lune::HttpResponse* response);
    void beginLoadRequest(lune::Object* sender);
    // Applies a download list: retired files deleted, changed files downloaded one by one.
    void loadByListData(const Json::Value& list);
    void loaderNext();
    void loadComplete();
    void initTamberlune();
    // After the login: the preload steps, one a frame, then the game.
    void enterGame(lune::Object* sender);
    void update(float dt);
    void parseData();
    // The start-up dialog box on "UITOP_layer": tag 1 the size prompt, 2 the newer app, 3 a failed
    // update (its button tries again).
    void showDialogbox(const std::string& text, int tag);
    void dialogBoxSure(lune::Object* sender, int touchEvent);
    std::string getShort_version() const;
    bool isNewRes() const { return m_isNewRes; }

    // A download list name that stays inside the writable directory: relative, "/" between
    // parts, no empty, "." or ".." part, no backslash or NUL.
    static bool safeListName(const std::string& name);
    // A version text usable in a stored name: 32 lower-case hexadecimal digits.
    static bool safeVersionText(const std::string& md5);
    // The names of a download list that are taken: "modify" names with a usable version text,
    // in member order, and "delete" names with a non-empty value; the others are refused.
    struct ListEntries {
        std::vector<std::string> modify;
        std::vector<std::string> retired;
    };
    static ListEntries readListEntries(const Json::Value& list, bool logRefusals);

    // The public key (64 hexadecimal digits) that the start-up XML and the download list must be
    // signed with (UpdateSignature); with none set, unsigned ones are taken. A malformed key is
    // refused (false, logged) and the one before stays.
    static bool setUpdatePublicKey(const std::string& hex);
    static const std::string& updatePublicKey();

    // The start-up XML's address (empty: the configuration text "serverUrl").
    static void setStartupXmlUrl(const std::string& url);
    static std::string startupXmlUrl();
    // Consecutive failed or corrupt downloads before the road stops.
    static constexpr int kMaxRetries = 100;
    // A list at most this large downloads without asking.
    static constexpr long long kAskAbove = 1048576;

    // The record, the list being applied, the journal, the record's version at the check.
    static Json::Value myResData;
    static Json::Value newResData;
    static Json::Value downLoadedData;
    static std::string res_version;
    static int reTryConst;
    static bool needReLan;

    int downloadIndex() const { return m_downloadIndex; }
    int downloadTotal() const { return m_downloadTotal; }
    // Whether the road stopped on a failure (the loading screen shows why).
    bool hasFailed() const { return m_failed; }

    // ---- Process-wide state ----
    // Sheet list file (as given) to its picture; an empty value means not held.
    static std::map<std::string, std::string> retainResMap;
    // Stored layout name to an engine array of its instances; made on first use.
    static lune::Dictionary* allUiWidgetDic;
    // Effect name to the base name of its sprite sheet.
    static std::map<std::string, std::string> effResDic;
    // The preload step reached, and whether a step is in progress.
    static int loadCount;
    static bool loadingAsset;

    // Resource names preloaded after login.
    std::vector<std::string> m_preloadList;

    // Teardown: lets go of every held sheet and layout, empties the maps.
    ~LoaderManager() override;

private:
    LoaderManager();

    bool m_animationLoading = false;
    std::string m_animationEventName;

    // The road.
    // toFile: a file of the list, streamed into its stored name + ".part" (its MD5 made as it
    // arrives) and renamed into place once its digest matches.
    void download(const std::string& tag, const std::string& url, bool toFile = false);
    bool commitDownloaded(const std::string& tag);
    // Saves the journal (through the journal writer) when a file was added to it since the last
    // save; waitForJournal returns once it is on the disk (before the journal is read or removed).
    void saveJournal();
    void waitForJournal();
    bool m_journalDirty = false;
    std::unique_ptr<JournalWriter> m_journalWriter;
    void stopOnFailure(const std::string& text);
    void deleteStored(const std::string& name, const std::string& version);
    // With a public key set: whether the XML or the list is signed with it (refusals logged).
    bool trustedXml(const std::string& body);
    bool trustedList(const Json::Value& list);
    std::string m_listVersion;
    std::string m_downloadBase;
    int m_downloadIndex = 0;
    int m_downloadTotal = 0;
    bool m_isNewRes = false;
    bool m_failed = false;
    bool m_listeningLogin = false;
    std::string m_lastTag, m_lastUrl;
    bool m_lastToFile = false;
    std::vector<std::string> m_modifyNames;
    std::map<std::string, std::string> m_superseded;  // name -> the version a download replaced
    lune::Node* m_dialog = nullptr;

    static LoaderManager* s_instance;
};

// The first cached instance of a stored layout name that has no parent; a clone of the last one
// (cached too) when all have parents; null when none is cached.
lune::UIWidget* getFreeUiByName(const std::string& name);
// Every button below the widget gets the game's title font and a title shadow.
void setGuiBttonFont(lune::UIWidget* widget);
