// Reader of the lobby.
#include "lobby/lobby.h"
#include "scenes/reader_registry.h"
#include "scenes/scene_loader.h"
#include "scenes/value_readers.h"

namespace scenes {

namespace {

// Every field is read into a local first, so a bad value throws here, before the plan exists. The
// lambda captures copies and only assigns them; it still works after the Fields and its Json are
// gone.
ComponentPlan ReadLobby(const Fields& f, int) {
    platform::GuiSkinRef skin;
    if (auto s = f.Find("menuSkin")) skin = ReadSkin(*s);
    // The lobby is where the player object is made, so its template must make one.
    Value t = f.Get("userDataTemplate");
    // The description, rather than a finished template, is fetched because the root has to be
    // looked at. The same description then goes to MakeTemplate below, so what was checked is what
    // gets instantiated.
    auto player = t.TemplateDesc();
    const ObjectDesc& root = player->objects.front();
    if (root.tag != "Player" || !root.Has("UserData"))
        t.Fail("the template's root \"" + root.name +
               "\" must be tagged \"Player\" and carry a UserData (it becomes the player object)");
    platform::ObjectTemplate playerTemplate = MakeTemplate(player);
    // The minimum of 1 refuses an empty list: a lobby needs at least one slot.
    auto slotData = f.Get("slotData").List(ReadLevelInfo, 1);
    auto buttonSize = f.Get("buttonSize").Vec2();
    auto lockTexture = f.Get("lockTexture").Texture();
    // An absent lockSize or lockOffset becomes a default Vec2, while the fields read through Get
    // must be present.
    auto lockSize = f.Vec2("lockSize");
    auto lockOffset = f.Vec2("lockOffset");
    float collectionAmount = f.Get("collectionAmount").Float(AtLeast(0));
    int hours = f.Get("hoursBetweenCollection").Int(AtLeast(0));
    auto coinTexture = f.Texture("coinTexture");
    auto coinBonusTexture = f.Get("coinBonusTexture").Texture();
    return Plan<lobby::Lobby>("Lobby", [=](lobby::Lobby& c, const BuildContext&) {
        // Each lobby gets its own skin: a GUI pass may change its styles.
        c.menuSkin = skin ? std::make_shared<platform::GuiSkin>(*skin) : nullptr;
        c.userDataTemplate = playerTemplate;
        c.slotData = slotData;
        c.buttonSize = buttonSize;
        c.lockTexture = lockTexture;
        c.lockSize = lockSize;
        c.lockOffset = lockOffset;
        c.collectionAmount = collectionAmount;
        c.hoursBetweenCollection = hours;
        c.coinTexture = coinTexture;
        c.coinBonusTexture = coinBonusTexture;
    });
}

}  // namespace

void AddLobbyReaders(ReaderRegistry& r) {
    // The first list names the keys a scene may set, the second those it may not. A new field must
    // be added here as well as in ReadLobby, or files using it are refused.
    r["Lobby"] = {{"menuSkin", "userDataTemplate", "slotData", "buttonSize", "lockTexture",
                   "lockSize", "lockOffset", "collectionAmount", "hoursBetweenCollection",
                   "coinTexture", "coinBonusTexture"},
                  {"userData", "menuNumber", "pageOffset", "pageNumber", "enabeCollection",
                   "lastCollection", "lastCollectionDT"},
                  ReadLobby};
}

}  // namespace scenes
