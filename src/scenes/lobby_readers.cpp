// Reader of the lobby.
#include "lobby/lobby.h"
#include "scenes/reader_registry.h"
#include "scenes/scene_loader.h"
#include "scenes/value_readers.h"

namespace scenes {

namespace {

using lobby::Lobby;

// The lobby is where the player object is made, so its template must make one.
platform::ObjectTemplate ReadPlayerTemplate(const Value& t) {
    // The template's description is fetched first and made into a template only after its root has
    // passed, so a wrong player template is reported while the lobby is being read, not when the
    // player is spawned.
    auto player = t.TemplateDesc();
    const ObjectDesc& root = player->objects.front();
    // Both conditions must hold on the root itself: Has looks only at an object's own components,
    // so a UserData on a child does not count.
    if (root.tag != "Player" || !root.Has("UserData"))
        t.Fail("the template's root \"" + root.name +
               "\" must be tagged \"Player\" and carry a UserData (it becomes the player object)");
    return MakeTemplate(player);
}

// Runs in two stages: the skin is parsed and checked here, once, and the returned function copies
// it into a lobby at configure time. Without a menuSkin the captured reference stays null and the
// lobby's skin is set to null.
FieldTable<Lobby>::Configure ReadMenuSkin(const Fields& f) {
    platform::GuiSkinRef skin;
    if (auto s = f.Find("menuSkin")) skin = ReadSkin(*s);
    // Each lobby gets its own skin: a GUI pass may change its styles.
    return [skin](Lobby& c, const BuildContext&) {
        c.menuSkin = skin ? std::make_shared<platform::GuiSkin>(*skin) : nullptr;
    };
}

// The menuSkin row names no member because ReadMenuSkin supplies the whole configure step. Game
// rows list names that the game sets and a scene may not.
const auto kLobby =
    FieldTable<Lobby>()
        .Scene("menuSkin", ReadMenuSkin)
        .Scene("userDataTemplate", &Lobby::userDataTemplate, field::Needed(ReadPlayerTemplate))
        .Scene("slotData", &Lobby::slotData, field::Needed(field::List(ReadLevelInfo, 1)))
        .Scene("buttonSize", &Lobby::buttonSize, field::Needed(field::Vec2()))
        .Scene("lockTexture", &Lobby::lockTexture, field::Needed(field::Texture()))
        .Scene("lockSize", &Lobby::lockSize, field::Optional(field::Vec2()))
        .Scene("lockOffset", &Lobby::lockOffset, field::Optional(field::Vec2()))
        .Scene("collectionAmount", &Lobby::collectionAmount,
               field::Needed(field::Float(AtLeast(0))))
        .Scene("hoursBetweenCollection", &Lobby::hoursBetweenCollection,
               field::Needed(field::Int(AtLeast(0))))
        .Scene("coinTexture", &Lobby::coinTexture, field::Optional(field::Texture()))
        .Scene("coinBonusTexture", &Lobby::coinBonusTexture, field::Needed(field::Texture()))
        .Game("userData", &Lobby::userData)
        .Game("menuNumber", &Lobby::menuNumber)
        .Game("pageOffset", &Lobby::pageOffset)
        .Game("pageNumber", &Lobby::pageNumber)
        .Game("enabeCollection", &Lobby::enabeCollection)
        .Game("lastCollection", &Lobby::lastCollection)
        .Game("lastCollectionDT", &Lobby::lastCollectionDT);

}  // namespace

void AddLobbyReaders(ReaderRegistry& r) {
    // ReaderOf keeps a reference to kLobby and asks it for its names at once, so the table must
    // already be constructed and must outlive the registry.
    r["Lobby"] = ReaderOf("Lobby", kLobby);
}

}  // namespace scenes
