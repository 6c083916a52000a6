/*
 * Defines the path string behind each asset constant and publishes the constants in two further
 * forms. names() lists their identifiers in declaration order, and registerClass() puts identifier
 * and path pairs into the class registry, so a path can be looked up by name at run time. The
 * three tables are written out by hand and nothing ties them together: a new asset needs a
 * constant, an entry in the list with its size raised, and an entry in the map. No file is opened
 * here; the strings are only ids and paths.
 */
#include "catalogue/AssetPaths.h"

#include "core/QdrClass.h"

#include <map>

namespace qdr {

// These strings are built during static initialization, in the order written. Code in another
// source file that runs during its own static initialization may find them not yet constructed.
const std::string AssetPaths::LEFT_CHANNEL__txt = "assets/data/LEFT_CHANNEL.txt";
const std::string AssetPaths::RIGHT_CHANNEL__txt = "assets/data/RIGHT_CHANNEL.txt";
const std::string AssetPaths::arrows__png = "assets/images/arrows.png";
// A picture and its XML share a base name, so the part after the double underscore is all that
// tells the two constants apart.
const std::string AssetPaths::arrows__xml = "assets/images/arrows.xml";
const std::string AssetPaths::arrow_boxes__png = "assets/images/arrow_boxes.png";
const std::string AssetPaths::arrow_boxes__xml = "assets/images/arrow_boxes.xml";
const std::string AssetPaths::audience__png = "assets/images/audience.png";
const std::string AssetPaths::audience__xml = "assets/images/audience.xml";
// Case is kept from the file name, as bg here and BG in the next constant show; the ids are
// compared as plain strings, so case matters.
const std::string AssetPaths::bg__jpg = "assets/images/bg.jpg";
const std::string AssetPaths::BG_Bottom_Gradient__png = "assets/images/BG_Bottom_Gradient.png";
const std::string AssetPaths::confetti__png = "assets/images/confetti.png";
const std::string AssetPaths::confetti__xml = "assets/images/confetti.xml";
const std::string AssetPaths::faces__png = "assets/images/faces.png";
const std::string AssetPaths::faces__xml = "assets/images/faces.xml";
const std::string AssetPaths::gameover__png = "assets/images/gameover.png";
const std::string AssetPaths::pvx__png = "assets/images/pvx.png";
const std::string AssetPaths::hand__png = "assets/images/hand.png";
const std::string AssetPaths::hand__xml = "assets/images/hand.xml";
const std::string AssetPaths::head__png = "assets/images/head.png";
const std::string AssetPaths::head__xml = "assets/images/head.xml";
const std::string AssetPaths::hud_back__png = "assets/images/hud_back.png";
// The hyphens of the file name become underscores in the identifier but stay in the path.
const std::string AssetPaths::images_go_here__txt = "assets/images/images-go-here.txt";
const std::string AssetPaths::LOGO__png = "assets/images/LOGO.png";
// The identifier cannot be turned back into the path by rule: made_in_zrb stands for hyphens,
// while arrow_boxes above has a real underscore. Take the path from the string itself.
const std::string AssetPaths::made_in_zrb__png = "assets/images/made-in-zrb.png";
const std::string AssetPaths::rating__png = "assets/images/rating.png";
const std::string AssetPaths::rating_pointer__png = "assets/images/rating_pointer.png";
const std::string AssetPaths::Zumbri_Vel_Credits_demo__jpg = "assets/images/Zumbri_Vel_Credits_demo.jpg";
const std::string AssetPaths::strobe_blue__png = "assets/images/strobe_blue.png";
const std::string AssetPaths::strobe_pink__png = "assets/images/strobe_pink.png";
const std::string AssetPaths::strobe_yellow__png = "assets/images/strobe_yellow.png";
const std::string AssetPaths::torso__png = "assets/images/torso.png";
const std::string AssetPaths::torso__xml = "assets/images/torso.xml";
const std::string AssetPaths::sonivark_dubstep__mp3 = "assets/music/sonivark-dubstep.mp3";
// The same base name as the line above with another extension, so code has to pick the encoding by
// choosing the constant.
const std::string AssetPaths::sonivark_dubstep__ogg = "assets/music/sonivark-dubstep.ogg";
const std::string AssetPaths::music_goes_here__txt = "assets/music/music-goes-here.txt";
const std::string AssetPaths::EXCELLENT_edit__wav = "assets/sounds/EXCELLENT_edit.wav";
const std::string AssetPaths::GREAT_edit__wav = "assets/sounds/GREAT_edit.wav";
const std::string AssetPaths::madeinzrb__wav = "assets/sounds/madeinzrb.wav";
const std::string AssetPaths::PERFECT_edit__wav = "assets/sounds/PERFECT_edit.wav";
// A file name may hold digits and several hyphens; only the last dot becomes the double
// underscore, giving yeah1__wav at the end.
const std::string AssetPaths::vroomcade_15_game_over_yeah1__wav =
    "assets/sounds/vroomcade-15-game-over-yeah1.wav";
const std::string AssetPaths::shortmeow1__wav = "assets/sounds/shortmeow1.wav";
const std::string AssetPaths::shortmeow2__wav = "assets/sounds/shortmeow2.wav";
const std::string AssetPaths::shortmeow3__wav = "assets/sounds/shortmeow3.wav";
const std::string AssetPaths::shortmeow4__wav = "assets/sounds/shortmeow4.wav";
const std::string AssetPaths::sounds_go_here__txt = "assets/sounds/sounds-go-here.txt";

// The array holds views of string literals, so it does not depend on the path constants and can be
// called at any time, even during static initialization.
const std::array<std::string_view, 45>& AssetPaths::names() {
    // The size is part of the return type, here and in the header. An entry too many does not
    // compile, but one too few compiles and leaves an empty view at the end, so count the entries
    // when changing the list.
    static const std::array<std::string_view, 45> list = {
        "LEFT_CHANNEL__txt",
        "RIGHT_CHANNEL__txt",
        "arrows__png",
        "arrows__xml",
        "arrow_boxes__png",
        "arrow_boxes__xml",
        "audience__png",
        "audience__xml",
        "bg__jpg",
        "BG_Bottom_Gradient__png",
        "confetti__png",
        "confetti__xml",
        "faces__png",
        "faces__xml",
        "gameover__png",
        "pvx__png",
        "hand__png",
        "hand__xml",
        "head__png",
        "head__xml",
        "hud_back__png",
        "images_go_here__txt",
        "LOGO__png",
        "made_in_zrb__png",
        "rating__png",
        "rating_pointer__png",
        "Zumbri_Vel_Credits_demo__jpg",
        "strobe_blue__png",
        "strobe_pink__png",
        "strobe_yellow__png",
        "torso__png",
        "torso__xml",
        "sonivark_dubstep__mp3",
        "sonivark_dubstep__ogg",
        "music_goes_here__txt",
        "EXCELLENT_edit__wav",
        "GREAT_edit__wav",
        "madeinzrb__wav",
        "PERFECT_edit__wav",
        "vroomcade_15_game_over_yeah1__wav",
        "shortmeow1__wav",
        "shortmeow2__wav",
        "shortmeow3__wav",
        "shortmeow4__wav",
        "sounds_go_here__txt",
    };
    // The reference stays valid until the program ends, so callers may keep it and the views in
    // it.
    return list;
}

// Reads the path constants, so it must run after they have been initialized;
// DefaultAssetLibrary::install calls it as part of its setup.
void AssetPaths::registerClass() {
    // A std::map orders its entries by key, so declaration order is lost here and names() is the
    // place to get it. If a key were written twice, the map would keep just one of the entries
    // without any error, and a misspelt key would register under the wrong name.
    const std::map<std::string, QdrClass::Value> statics = {
        {"LEFT_CHANNEL__txt", QdrClass::Value(LEFT_CHANNEL__txt)},
        {"RIGHT_CHANNEL__txt", QdrClass::Value(RIGHT_CHANNEL__txt)},
        {"arrows__png", QdrClass::Value(arrows__png)},
        {"arrows__xml", QdrClass::Value(arrows__xml)},
        {"arrow_boxes__png", QdrClass::Value(arrow_boxes__png)},
        {"arrow_boxes__xml", QdrClass::Value(arrow_boxes__xml)},
        {"audience__png", QdrClass::Value(audience__png)},
        {"audience__xml", QdrClass::Value(audience__xml)},
        {"bg__jpg", QdrClass::Value(bg__jpg)},
        {"BG_Bottom_Gradient__png", QdrClass::Value(BG_Bottom_Gradient__png)},
        {"confetti__png", QdrClass::Value(confetti__png)},
        {"confetti__xml", QdrClass::Value(confetti__xml)},
        {"faces__png", QdrClass::Value(faces__png)},
        {"faces__xml", QdrClass::Value(faces__xml)},
        {"gameover__png", QdrClass::Value(gameover__png)},
        {"pvx__png", QdrClass::Value(pvx__png)},
        {"hand__png", QdrClass::Value(hand__png)},
        {"hand__xml", QdrClass::Value(hand__xml)},
        {"head__png", QdrClass::Value(head__png)},
        {"head__xml", QdrClass::Value(head__xml)},
        {"hud_back__png", QdrClass::Value(hud_back__png)},
        {"images_go_here__txt", QdrClass::Value(images_go_here__txt)},
        {"LOGO__png", QdrClass::Value(LOGO__png)},
        {"made_in_zrb__png", QdrClass::Value(made_in_zrb__png)},
        {"rating__png", QdrClass::Value(rating__png)},
        {"rating_pointer__png", QdrClass::Value(rating_pointer__png)},
        {"Zumbri_Vel_Credits_demo__jpg", QdrClass::Value(Zumbri_Vel_Credits_demo__jpg)},
        {"strobe_blue__png", QdrClass::Value(strobe_blue__png)},
        {"strobe_pink__png", QdrClass::Value(strobe_pink__png)},
        {"strobe_yellow__png", QdrClass::Value(strobe_yellow__png)},
        {"torso__png", QdrClass::Value(torso__png)},
        {"torso__xml", QdrClass::Value(torso__xml)},
        {"sonivark_dubstep__mp3", QdrClass::Value(sonivark_dubstep__mp3)},
        {"sonivark_dubstep__ogg", QdrClass::Value(sonivark_dubstep__ogg)},
        {"music_goes_here__txt", QdrClass::Value(music_goes_here__txt)},
        {"EXCELLENT_edit__wav", QdrClass::Value(EXCELLENT_edit__wav)},
        {"GREAT_edit__wav", QdrClass::Value(GREAT_edit__wav)},
        {"madeinzrb__wav", QdrClass::Value(madeinzrb__wav)},
        {"PERFECT_edit__wav", QdrClass::Value(PERFECT_edit__wav)},
        {"vroomcade_15_game_over_yeah1__wav", QdrClass::Value(vroomcade_15_game_over_yeah1__wav)},
        {"shortmeow1__wav", QdrClass::Value(shortmeow1__wav)},
        {"shortmeow2__wav", QdrClass::Value(shortmeow2__wav)},
        {"shortmeow3__wav", QdrClass::Value(shortmeow3__wav)},
        {"shortmeow4__wav", QdrClass::Value(shortmeow4__wav)},
        {"sounds_go_here__txt", QdrClass::Value(sounds_go_here__txt)},
    };
    // The name given here is the one a lookup in the registry must use. Only the name and the
    // statics are filled in; the class has no instances to make.
    QdrClass::defineNamed("AssetPaths", nullptr, {}, statics);
}

} // namespace qdr
