#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qdr {

// The files of the asset folders by name: the file name with "-" as "_" and the "." before the extension
// as "__". Four of them (three placeholder notes and a second encoding of the music) are not embedded.
class AssetPaths {
public:
    static const std::string LEFT_CHANNEL__txt;
    static const std::string RIGHT_CHANNEL__txt;
    static const std::string arrows__png;
    static const std::string arrows__xml;
    static const std::string arrow_boxes__png;
    static const std::string arrow_boxes__xml;
    static const std::string audience__png;
    static const std::string audience__xml;
    static const std::string bg__jpg;
    static const std::string BG_Bottom_Gradient__png;
    static const std::string confetti__png;
    static const std::string confetti__xml;
    static const std::string faces__png;
    static const std::string faces__xml;
    static const std::string gameover__png;
    static const std::string pvx__png;
    static const std::string hand__png;
    static const std::string hand__xml;
    static const std::string head__png;
    static const std::string head__xml;
    static const std::string hud_back__png;
    static const std::string images_go_here__txt;
    static const std::string LOGO__png;
    static const std::string made_in_zrb__png;
    static const std::string rating__png;
    static const std::string rating_pointer__png;
    static const std::string Zumbri_Vel_Credits_demo__jpg;
    static const std::string strobe_blue__png;
    static const std::string strobe_pink__png;
    static const std::string strobe_yellow__png;
    static const std::string torso__png;
    static const std::string torso__xml;
    static const std::string sonivark_dubstep__mp3;
    static const std::string sonivark_dubstep__ogg;
    static const std::string music_goes_here__txt;
    static const std::string EXCELLENT_edit__wav;
    static const std::string GREAT_edit__wav;
    static const std::string madeinzrb__wav;
    static const std::string PERFECT_edit__wav;
    static const std::string vroomcade_15_game_over_yeah1__wav;
    static const std::string shortmeow1__wav;
    static const std::string shortmeow2__wav;
    static const std::string shortmeow3__wav;
    static const std::string shortmeow4__wav;
    static const std::string sounds_go_here__txt;

    // Every constant's name, in declaration order.
    static const std::array<std::string_view, 45>& names();
    // Registers "AssetPaths" with the class registry, its constants as statics (idempotent).
    static void registerClass();
};

} // namespace qdr
