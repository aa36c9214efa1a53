/*
 * Loads PCM wave files into DirectSound buffers and plays them by sound id or by slot number.
 * Loading a bank walks its table entries, reads and parses each file, copies the samples into a
 * new buffer in the first free slot, and links entry, slot and id table to one another. Playing by
 * id follows those links from id to entry to slot, while the slot calls work on the index
 * directly. Slot flags record which sounds loop and which loops have been started, so that pausing
 * and resuming can pick them out. Soundlib_Init has to run before sounds are loaded or played, and
 * a DirectSound call that fails does not return.
 */
#include "Pc/soundlib.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Pc/d3dfunc.h"
#include "Pc/hostfile.h"
#include "Pc/log.h"
#include "platform/winmm/mmio.h"

// The built-in banks: which sounds each holds, with each sound's file, volume and loop flag.
// Banks 15 to 17 are empty.
SSoundBankEntry SoundlibBanks[SOUNDLIB_BANKS][SOUNDLIB_BANK_ENTRIES] = {
    // bank 0
    {
        {144, 0.9f, 0, "selectD", 0, -1},
        {145, 1.0f, 0, "acceptA", 0, -1},
        {146, 1.0f, 0, "denyA", 0, -1},
        {147, 0.8f, 0, "backA", 0, -1},
        {233, 0.3f, 0, "select2A", 0, -1},
        {234, 0.6f, 0, "selectA", 0, -1},
        {151, 0.6f, 0, "selectE", 0, -1},
        {180, 1.0f, 0, "acceptA", 0, -1},
        {176, 0.8f, 0, "backA", 0, -1},
        {287, 1.0f, 0, "letter10", 0, -1},
        {189, 1.0f, 0, "denyA", 0, -1},
        {157, 3.0f, 0, "qrvlshell4", 1, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 1
    {
        {176, 1.0f, 0, "cess11", 0, -1},
        {177, 0.5f, 0, "cess11", 0, -1},
        {174, 1.0f, 0, "180_2", 0, -1},
        {175, 1.0f, 0, "180_2", 0, -1},
        {178, 0.2f, 0, "trickflipstart", 0, -1},
        {2, 0.2f, 0, "boneless09", 0, -1},
        {34, 0.2f, 0, "pump1", 0, -1},
        {7, 0.6f, 0, "wheels01", 1, -1},
        {179, 1.0f, 0, "180_2", 0, -1},
        {15, 1.0f, 0, "rollwall06", 1, -1},
        {180, 1.0f, 0, "boneless09", 0, -1},
        {232, 0.2f, 0, "trucksqueak4b", 0, -1},
        {231, 1.0f, 0, "bodysmackC", 0, -1},
        {191, 0.8f, 0, "land2", 0, -1},
        {192, 1.0f, 0, "headsmackB", 0, -1},
        {229, 1.0f, 0, "wipeout3hit1", 0, -1},
        {230, 1.0f, 0, "wipeout3hit2", 0, -1},
        {193, 0.8f, 0, "wipeout1board", 0, -1},
        {194, 0.8f, 0, "wipeout2board", 0, -1},
        {195, 0.8f, 0, "wipeoutboard4", 0, -1},
        {381, 1.0f, 0, "kneeslide3", 0, -1},
        {196, 0.3f, 0, "wipeout1foley", 0, -1},
        {197, 0.3f, 0, "wipeout1foley", 0, -1},
        {23, 1.0f, 0, "boneless09", 0, -1},
        {17, 0.4f, 0, "timeoutA", 0, -1},
        {19, 1.0f, 0, "goal7a", 0, -1},
        {20, 1.0f, 0, "collect03", 0, -1},
        {21, 1.0f, 0, "goal7a", 0, -1},
        {18, 1.0f, 0, "HUD_scoreE", 0, -1},
        {22, 0.5f, 0, "timeoutA", 0, -1},
        {161, 5.0f, 0, "HUD_jumpgap", 0, -1},
        {162, 5.0f, 0, "HUD_specialtrickAA", 0, -1},
        {188, 1.0f, 0, "HUD_perfecttrickB", 0, -1},
        {189, 1.0f, 0, "HUD_trickslopC", 0, -1},
        {190, 1.0f, 0, "", 0, -1},
        {380, 2.0f, 0, "goal7A", 0, -1},
        {288, 1.0f, 0, "collect03", 0, -1},
        {287, 1.0f, 0, "letter10", 0, -1},
        {383, 0.4f, 0, "totaling2", 1, -1},
        {28, 1.0f, 0, "mgrunt02", 0, -1},
        {29, 1.0f, 0, "mgrunt03", 0, -1},
        {30, 1.0f, 0, "mgrunt07", 0, -1},
        {181, 1.0f, 0, "mimpact03", 0, -1},
        {182, 1.0f, 0, "mimpact13", 0, -1},
        {183, 1.0f, 0, "mgrunt12", 0, -1},
        {184, 1.0f, 0, "mimpact13", 0, -1},
        {185, 1.0f, 0, "mnutter07", 0, -1},
        {186, 1.0f, 0, "mnutter12", 0, -1},
        {187, 1.0f, 0, "mnutter13", 0, -1},
        {384, 1.0f, 0, "mdeath01", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 2
    {
        {176, 1.0f, 0, "cess11", 0, -1},
        {177, 0.5f, 0, "cess01", 0, -1},
        {174, 1.0f, 0, "180_1", 0, -1},
        {175, 1.0f, 0, "180_2", 0, -1},
        {178, 0.2f, 0, "trickflipstart", 0, -1},
        {2, 0.2f, 0, "boneless09", 0, -1},
        {34, 0.2f, 0, "pump1", 0, -1},
        {7, 0.6f, 0, "wheels01", 1, -1},
        {179, 1.0f, 0, "180_1", 0, -1},
        {15, 1.0f, 0, "rollwall06", 1, -1},
        {180, 1.0f, 0, "boneless09", 0, -1},
        {232, 0.2f, 0, "trucksqueak4", 0, -1},
        {231, 1.0f, 0, "bodysmackC", 0, -1},
        {191, 0.8f, 0, "land2", 0, -1},
        {192, 1.0f, 0, "headsmackB", 0, -1},
        {229, 1.0f, 0, "wipeout3hit1", 0, -1},
        {230, 1.0f, 0, "wipeout3hit2", 0, -1},
        {193, 0.8f, 0, "wipeout1board", 0, -1},
        {194, 0.8f, 0, "wipeout2board", 0, -1},
        {195, 0.8f, 0, "wipeoutboard4", 0, -1},
        {381, 1.0f, 0, "", 0, -1},
        {196, 0.3f, 0, "wipeout1foley", 0, -1},
        {197, 0.3f, 0, "wipeout1foley", 0, -1},
        {23, 1.0f, 0, "boneless09", 0, -1},
        {17, 0.4f, 0, "HUD_scoreE", 0, -1},
        {19, 1.0f, 0, "goal7a", 0, -1},
        {20, 1.0f, 0, "collect03", 0, -1},
        {21, 1.0f, 0, "goal7a", 0, -1},
        {18, 1.0f, 0, "HUD_scoreE", 0, -1},
        {22, 0.5f, 0, "timeoutA", 0, -1},
        {161, 5.0f, 0, "HUD_jumpgap", 0, -1},
        {162, 5.0f, 0, "HUD_specialtrickAA", 0, -1},
        {188, 1.0f, 0, "HUD_perfecttrickB", 0, -1},
        {189, 1.0f, 0, "HUD_trickslopC", 0, -1},
        {380, 2.0f, 0, "goal7a", 0, -1},
        {288, 1.0f, 0, "collect03", 0, -1},
        {287, 1.0f, 0, "letter10", 0, -1},
        {383, 0.4f, 0, "totaling2", 1, -1},
        {28, 1.0f, 0, "feffort07", 0, -1},
        {29, 1.0f, 0, "feffort08", 0, -1},
        {30, 1.0f, 0, "fimpact10", 0, -1},
        {32, 0.8f, 0, "feffort07", 0, -1},
        {31, 0.8f, 0, "feffort08", 0, -1},
        {181, 1.0f, 0, "fimpact08", 0, -1},
        {182, 1.0f, 0, "fimpact10", 0, -1},
        {183, 1.0f, 0, "fimpact04", 0, -1},
        {184, 1.0f, 0, "fimpact10", 0, -1},
        {185, 1.0f, 0, "fshout06", 0, -1},
        {186, 1.0f, 0, "fshout07", 0, -1},
        {187, 1.0f, 0, "fshout03", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 3
    {
        {176, 1.0f, 0, "cess11", 0, -1},
        {177, 1.0f, 0, "cess11", 0, -1},
        {174, 1.0f, 0, "180_1", 0, -1},
        {175, 1.0f, 0, "180_1", 0, -1},
        {178, 0.2f, 0, "trickflipstart", 0, -1},
        {2, 0.2f, 0, "boneless09", 0, -1},
        {34, 0.2f, 0, "pump1", 0, -1},
        {7, 0.6f, 0, "wheels01", 1, -1},
        {179, 1.0f, 0, "cess11", 0, -1},
        {15, 1.0f, 0, "rollwall06", 1, -1},
        {180, 1.0f, 0, "boneless09", 0, -1},
        {232, 0.2f, 0, "trucksqueak4b", 0, -1},
        {231, 1.0f, 0, "bodysmackC", 0, -1},
        {191, 0.8f, 0, "land2", 0, -1},
        {192, 1.0f, 0, "headsmackB", 0, -1},
        {229, 1.0f, 0, "wipeout3hit1", 0, -1},
        {230, 1.0f, 0, "wipeout3hit2", 0, -1},
        {193, 0.8f, 0, "wipeout1board", 0, -1},
        {194, 0.8f, 0, "wipeout2board", 0, -1},
        {195, 0.8f, 0, "wipeoutboard4", 0, -1},
        {381, 1.0f, 0, "wipeout1foley", 0, -1},
        {196, 0.3f, 0, "wipeout1foley", 0, -1},
        {197, 0.5f, 0, "", 0, -1},
        {23, 1.0f, 0, "boneless09", 0, -1},
        {17, 0.4f, 0, "timeoutA", 0, -1},
        {19, 1.0f, 0, "HUD_jumpgap", 0, -1},
        {20, 1.0f, 0, "HUD_jumpgap", 0, -1},
        {21, 1.0f, 0, "HUD_jumpgap", 0, -1},
        {18, 1.0f, 0, "HUD_scoreE", 0, -1},
        {22, 0.5f, 0, "timeoutA", 0, -1},
        {161, 5.0f, 0, "HUD_jumpgap", 0, -1},
        {162, 5.0f, 0, "HUD_specialtrickAA", 0, -1},
        {188, 1.0f, 0, "HUD_perfecttrickB", 0, -1},
        {189, 1.0f, 0, "HUD_trickslopC", 0, -1},
        {287, 1.0f, 0, "letter10", 0, -1},
        {383, 0.4f, 0, "totaling2", 1, -1},
        {28, 1.0f, 0, "mgrunt02", 0, -1},
        {29, 1.0f, 0, "mgrunt03", 0, -1},
        {30, 1.0f, 0, "mgrunt02", 0, -1},
        {393, 1.0f, 0, "feffort08", 0, -1},
        {181, 1.0f, 0, "mimpact03", 0, -1},
        {182, 1.0f, 0, "mimpact12", 0, -1},
        {183, 1.0f, 0, "mimpact03", 0, -1},
        {184, 1.0f, 0, "mimpact12", 0, -1},
        {394, 1.0f, 0, "feffort07", 0, -1},
        {185, 1.0f, 0, "mnutter07", 0, -1},
        {186, 1.0f, 0, "mnutter12", 0, -1},
        {187, 1.0f, 0, "mnutter07", 0, -1},
        {395, 1.0f, 0, "fshout06", 0, -1},
        {384, 1.0f, 0, "mdeath01", 0, -1},
        {385, 1.0f, 0, "fscream05", 0, -1},
        {24, 1.0f, 0, "spraycan3", 0, -1},
        {382, 1.0f, 0, "collect07", 0, -1},
        {386, 1.0f, 0, "horselose", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 4
    {
        {1, 0.5f, 0, "rollwoodA", 1, -1},
        {0, 0.2f, 0, "rollconcrete2", 1, -1},
        {55, 0.5f, 0, "rollsmooth2a", 1, -1},
        {56, 0.3f, 0, "rollcorrugatedmetal", 1, -1},
        {198, 1.0f, 0, "olliewoodA", 0, -1},
        {6, 1.0f, 0, "CollieD", 0, -1},
        {199, 1.0f, 0, "MollieA", 0, -1},
        {200, 0.6f, 0, "landwoodB", 0, -1},
        {5, 1.0f, 0, "landconcrete1", 0, -1},
        {298, 1.0f, 0, "landdumpster", 0, -1},
        {203, 1.0f, 0, "landmetal3", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {207, 0.8f, 0, "grindconcrete12", 1, -1},
        {209, 0.7f, 0, "slidemetalX", 1, -1},
        {211, 0.7f, 0, "slideconcrete10", 1, -1},
        {11, 1.0f, 0, "grindconcrete12", 1, -1},
        {206, 1.0f, 0, "grindconcrete12", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "metalon09", 0, -1},
        {40, 1.0f, 0, "metaloffB", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {60, 0.5f, 0, "hittrash", 0, -1},
        {69, 0.5f, 0, "trashbounce", 0, -1},
        {106, 0.5f, 0, "hitwoodblock5", 0, -1},
        {107, 0.5f, 0, "hitwoodblock5", 0, -1},
        {299, 1.0f, 0, "hitwoodslats", 0, -1},
        {256, 1.0f, 0, "hitmetalwall2", 0, -1},
        {42, 5.0f, 0, "glasspane", 0, -1},
        {300, 1.0f, 0, "hitcargonet2", 0, -1},
        {305, 1.0f, 0, "helitakeoff", 0, -1},
        {306, 1.0f, 0, "helihitroof2", 0, -1},
        {360, 1.0f, 0, "helicopter", 1, -1},
        {308, 3.0f, 0, "rampfall1", 0, -1},
        {309, 3.0f, 0, "rampfall2", 0, -1},
        {310, 1.0f, 0, "propdie5", 0, -1},
        {245, 1.0f, 0, "humlights1", 1, -1},
        {312, 1.0f, 0, "explode1", 0, -1},
        {313, 1.0f, 0, "windtunnelblade", 0, -1},
        {314, 1.0f, 0, "windtunnel1", 1, -1},
        {348, 1.0f, 0, "wind10", 1, -1},
        {361, 1.0f, 0, "wolf2", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 5
    {
        {1, 0.5f, 0, "rollwoodA", 1, -1},
        {0, 0.2f, 0, "rollconcrete2", 1, -1},
        {57, 0.3f, 0, "rollbrickX", 1, -1},
        {61, 0.5f, 0, "rollgrass03a", 1, -1},
        {169, 0.2f, 0, "rollconcrete2", 1, -1},
        {55, 0.5f, 0, "rollmetal01", 1, -1},
        {198, 1.0f, 0, "olliewooda", 0, -1},
        {6, 1.0f, 0, "CollieD", 0, -1},
        {199, 1.0f, 0, "copingland05", 0, -1},
        {200, 0.6f, 0, "landwoodB", 0, -1},
        {5, 1.0f, 0, "landconcrete1", 0, -1},
        {202, 1.0f, 0, "landdirt3", 0, -1},
        {203, 0.7f, 0, "copingland05", 0, -1},
        {35, 1.0f, 0, "copingland05", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {206, 1.0f, 0, "grindconcrete03", 1, -1},
        {207, 0.8f, 0, "", 1, -1},
        {209, 0.7f, 0, "slidemetalX", 1, -1},
        {211, 0.7f, 0, "slideconcreteX", 1, -1},
        {11, 1.0f, 0, "slideconcrete10", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "metalon09", 0, -1},
        {40, 1.0f, 0, "copingland05", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {60, 1.0f, 0, "hittrashbarrel", 0, -1},
        {69, 1.0f, 0, "hittrashbarrel", 0, -1},
        {83, 1.0f, 0, "hitbox01", 0, -1},
        {84, 1.0f, 0, "hitbox01", 0, -1},
        {106, 0.8f, 0, "hitbox01", 0, -1},
        {107, 0.5f, 0, "hitbox01", 0, -1},
        {256, 1.0f, 0, "hitdockdoorsX", 0, -1},
        {258, 1.0f, 0, "hitpole2", 0, -1},
        {259, 1.0f, 0, "hittreeX", 0, -1},
        {3, 1.0f, 0, "hitbushX", 0, -1},
        {257, 1.0f, 0, "hitsodamachine", 0, -1},
        {114, 1.0f, 0, "hitgolfcart1X", 0, -1},
        {260, 1.0f, 0, "hitlocker4x", 0, -1},
        {265, 2.0f, 0, "", 0, -1},
        {266, 0.5f, 0, "schoolbell3", 0, -1},
        {267, 1.0f, 0, "schoolbelldieX", 0, -1},
        {268, 1.0f, 0, "lamppostfallX", 0, -1},
        {269, 1.0f, 0, "birdsong4", 0, -1},
        {270, 1.0f, 0, "birdsong5", 0, -1},
        {271, 1.0f, 0, "birdsong3", 0, -1},
        {86, 1.0f, 0, "spark2x", 0, -1},
        {87, 1.0f, 0, "spark3x", 0, -1},
        {42, 1.0f, 0, "glasspane2x", 0, -1},
        {273, 0.5f, 0, "golfcartloop", 1, -1},
        {272, 1.0f, 0, "golfcartbeep1", 0, -1},
        {286, 1.0f, 0, "golfcartbeep2", 0, -1},
        {370, 1.5f, 0, "roofvent1", 1, -1},
        {371, 1.5f, 0, "farts2", 0, -1},
        {392, 1.5f, 0, "farts5", 0, -1},
        {316, 1.0f, 0, "HUD_scoreE", 0, -1},
        {261, 2.0f, 0, "schoolvoice1", 0, -1},
        {262, 2.0f, 0, "schoolvoice2", 0, -1},
        {263, 2.0f, 0, "schoolvoice3", 0, -1},
        {264, 2.0f, 0, "schoolvoice4", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 6
    {
        {1, 0.5f, 0, "rollwooda", 1, -1},
        {0, 0.3f, 0, "rollconcrete14", 1, -1},
        {56, 0.3f, 0, "rollconcrete2", 1, -1},
        {57, 0.3f, 0, "rolltile1", 1, -1},
        {61, 1.0f, 0, "rollgrass03a", 1, -1},
        {33, 0.5f, 0, "rollgrass03a", 1, -1},
        {55, 0.5f, 0, "rollmetal01", 1, -1},
        {72, 0.5f, 0, "", 1, -1},
        {198, 1.0f, 0, "olliewooda", 0, -1},
        {6, 1.0f, 0, "CollieD", 0, -1},
        {199, 1.0f, 0, "MollieA", 0, -1},
        {200, 0.6f, 0, "landwoodB", 0, -1},
        {5, 1.0f, 0, "landconcrete1", 0, -1},
        {202, 1.0f, 0, "landdirt3", 0, -1},
        {203, 0.7f, 0, "trashbounce", 0, -1},
        {35, 1.0f, 0, "trashbounce", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {206, 1.0f, 0, "grindconcrete03", 1, -1},
        {207, 0.8f, 0, "grindmetal03", 1, -1},
        {208, 1.0f, 0, "grindmetal03", 1, -1},
        {209, 0.7f, 0, "slidemetalX", 1, -1},
        {211, 0.7f, 0, "slideconcreteX", 1, -1},
        {11, 1.0f, 0, "slideconcrete10", 1, -1},
        {212, 1.0f, 0, "slidemetalX", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "metalon09", 0, -1},
        {215, 1.0f, 0, "metalon09", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {40, 1.0f, 0, "metalon09", 0, -1},
        {64, 1.0f, 0, "hitdumpsterX", 0, -1},
        {53, 5.0f, 0, "hitfence1", 0, -1},
        {60, 0.8f, 0, "trashbounce", 0, -1},
        {69, 0.7f, 0, "trashbounce", 0, -1},
        {43, 1.0f, 0, "fountainsplashX", 0, -1},
        {259, 1.0f, 0, "hittreeX", 0, -1},
        {221, 1.0f, 0, "eurosirenX", 1, -1},
        {222, 0.5f, 0, "crowd12", 0, -1},
        {223, 0.5f, 0, "crowdD06", 0, -1},
        {236, 0.4f, 0, "crowd2", 0, -1},
        {237, 0.4f, 0, "crowd3", 0, -1},
        {268, 2.0f, 0, "lamppostdieX1", 0, -1},
        {224, 2.0f, 0, "lamppostdieX2", 0, -1},
        {225, 5.0f, 0, "bulbexplodeX", 0, -1},
        {226, 5.0f, 0, "boardsmashX", 0, -1},
        {227, 0.8f, 0, "seagull4", 0, -1},
        {228, 0.6f, 0, "seagull2", 0, -1},
        {86, 1.0f, 0, "spark2x", 0, -1},
        {152, 2.0f, 0, "drip6", 0, -1},
        {153, 2.0f, 0, "drip5", 0, -1},
        {344, 1.0f, 0, "FrenchPA01X", 0, -1},
        {275, 1.0f, 0, "FrenchPA08", 0, -1},
        {276, 1.0f, 0, "FrenchPA09B", 0, -1},
        {277, 1.0f, 0, "FrenchPA11", 0, -1},
        {51, 1.0f, 0, "judgescore", 0, -1},
        {52, 1.0f, 0, "leaderboard2a", 0, -1},
        {160, 1.0f, 0, "buzzer1", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 7
    {
        {1, 0.5f, 0, "rollwoodA", 1, -1},
        {56, 0.2f, 0, "rollconcrete14", 1, -1},
        {0, 0.2f, 0, "rollconcrete2", 1, -1},
        {57, 0.5f, 0, "rollbrickX", 1, -1},
        {61, 0.3f, 0, "rollgrass03a", 1, -1},
        {169, 0.2f, 0, "rollconcrete14", 1, -1},
        {55, 0.5f, 0, "rollescallator", 1, -1},
        {198, 1.0f, 0, "olliewoodA", 0, -1},
        {6, 1.0f, 0, "CollieD", 0, -1},
        {199, 1.0f, 0, "ollieescallator", 0, -1},
        {200, 0.6f, 0, "landconcrete1", 0, -1},
        {5, 1.0f, 0, "landdirt3", 0, -1},
        {202, 1.0f, 0, "landdirt3", 0, -1},
        {203, 0.7f, 0, "hittreeX", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {206, 1.0f, 0, "grindconcrete03", 1, -1},
        {207, 0.8f, 0, "grindconcrete12", 1, -1},
        {209, 0.7f, 0, "slidemetalX", 1, -1},
        {211, 0.7f, 0, "slideconcreteX", 1, -1},
        {11, 1.0f, 0, "slideconcreteX", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "metalon09", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {40, 1.0f, 0, "metaloffB", 0, -1},
        {104, 1.0f, 0, "barrierbounceX", 0, -1},
        {102, 1.0f, 0, "barrierbounceX", 0, -1},
        {103, 1.0f, 0, "barrierbounceX", 0, -1},
        {252, 0.5f, 0, "hitcanvas3", 0, -1},
        {53, 5.0f, 0, "hitfenceX", 0, -1},
        {106, 1.0f, 0, "hitpylon02", 0, -1},
        {107, 1.0f, 0, "hitpylon02", 0, -1},
        {364, 0.8f, 0, "hitironfence", 0, -1},
        {114, 1.0f, 0, "hitvehicle3", 0, -1},
        {251, 0.8f, 0, "subwayhornX", 0, -1},
        {258, 0.8f, 0, "hitpole1", 0, -1},
        {342, 0.8f, 0, "hitpole1", 0, -1},
        {259, 0.8f, 0, "hittreeX", 0, -1},
        {113, 2.0f, 0, "taxiengine3", 1, -1},
        {134, 2.0f, 0, "subwayloop2a", 1, -1},
        {115, 2.0f, 0, "cabA09X1", 0, -1},
        {116, 2.0f, 0, "cabB05X1", 0, -1},
        {117, 2.0f, 0, "cabF06X1", 0, -1},
        {118, 2.0f, 0, "cabE04X", 0, -1},
        {238, 1.0f, 0, "taxiB02X", 0, -1},
        {239, 0.8f, 0, "taxiwhistle", 0, -1},
        {254, 0.2f, 0, "scream5", 0, -1},
        {240, 1.0f, 0, "hum2", 1, -1},
        {241, 1.0f, 0, "hum2", 1, -1},
        {110, 1.0f, 0, "taxihonk1", 0, -1},
        {111, 1.0f, 0, "taxihonk1", 0, -1},
        {112, 1.0f, 0, "taxihonk1", 0, -1},
        {250, 1.0f, 0, "fallsandpit", 0, -1},
        {43, 1.0f, 0, "fallwater10", 0, -1},
        {243, 1.2f, 0, "river1X", 1, -1},
        {244, 0.8f, 0, "buoy1", 0, -1},
        {245, 1.0f, 0, "hum2", 1, -1},
        {246, 0.5f, 0, "gunshot2X", 0, -1},
        {247, 0.5f, 0, "caralarm", 1, -1},
        {248, 3.0f, 0, "ambulance2", 1, -1},
        {249, 3.0f, 0, "ambulance3", 1, -1},
        {255, 3.0f, 0, "jackhammer4", 1, -1},
        {3, 5.0f, 0, "hitbushx", 0, -1},
        {316, 4.0f, 0, "money10", 0, -1},
        {362, 1.0f, 0, "hithydrant", 0, -1},
        {363, 0.4f, 0, "hydrantspray", 1, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 8
    {
        {1, 0.5f, 0, "rollwoodA", 1, -1},
        {56, 0.2f, 0, "rollconcrete14", 1, -1},
        {0, 0.2f, 0, "rollconcrete2", 1, -1},
        {61, 0.5f, 0, "rollgrass03", 1, -1},
        {55, 0.5f, 0, "rollmetal01", 1, -1},
        {198, 1.0f, 0, "olliewoodA", 0, -1},
        {6, 1.0f, 0, "CollieD", 0, -1},
        {199, 1.0f, 0, "MollieA", 0, -1},
        {200, 0.6f, 0, "landwoodB", 0, -1},
        {5, 1.0f, 0, "landconcrete1", 0, -1},
        {202, 1.0f, 0, "landdirt3", 0, -1},
        {203, 1.0f, 0, "landdumpster", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {206, 1.0f, 0, "grindconcrete03", 1, -1},
        {207, 0.8f, 0, "grindconcrete12", 1, -1},
        {209, 0.7f, 0, "slidemetalX", 1, -1},
        {11, 1.0f, 0, "slideconcreteX", 1, -1},
        {211, 0.7f, 0, "slideconcrete10", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "metalon09", 0, -1},
        {40, 1.0f, 0, "metalon09", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {64, 1.0f, 0, "hitdumpsterX", 0, -1},
        {53, 5.0f, 0, "hitfenceX", 0, -1},
        {60, 0.5f, 0, "hittrash", 0, -1},
        {69, 0.5f, 0, "trashbounce", 0, -1},
        {83, 0.5f, 0, "hitbox03", 0, -1},
        {84, 0.5f, 0, "hitbox03", 0, -1},
        {250, 1.5f, 0, "fallsand", 0, -1},
        {259, 1.0f, 0, "hittree3", 0, -1},
        {227, 1.0f, 0, "seagull1", 0, -1},
        {228, 1.0f, 0, "seagull2", 0, -1},
        {372, 1.0f, 0, "seagull5", 0, -1},
        {373, 1.0f, 0, "seagull7", 0, -1},
        {315, 1.0f, 0, "ocean5", 1, -1},
        {316, 5.0f, 0, "spraycan3", 0, -1},
        {374, 1.2f, 0, "roofvent5", 1, -1},
        {375, 1.2f, 0, "acvent10", 1, -1},
        {318, 1.0f, 0, "bum01", 0, -1},
        {319, 1.0f, 0, "bum05", 0, -1},
        {320, 1.0f, 0, "bum12", 0, -1},
        {321, 1.0f, 0, "bum04", 0, -1},
        {376, 1.0f, 0, "", 0, -1},
        {377, 0.5f, 0, "bumsnore3", 0, -1},
        {378, 1.0f, 0, "bumwake1", 0, -1},
        {391, 1.0f, 0, "skywriter2", 1, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 9
    {
        {1, 0.5f, 0, "rollwoodA", 1, -1},
        {56, 0.3f, 0, "rollconcrete14", 1, -1},
        {0, 0.3f, 0, "rollconcrete2", 1, -1},
        {73, 0.3f, 0, "rolltile1", 1, -1},
        {119, 0.5f, 0, "", 1, -1},
        {198, 1.0f, 0, "olliewoodA", 0, -1},
        {6, 1.0f, 0, "CollieD", 0, -1},
        {199, 1.0f, 0, "ollievan", 0, -1},
        {200, 0.6f, 0, "landwoodB", 0, -1},
        {5, 1.0f, 0, "landconcrete1", 0, -1},
        {35, 1.0f, 0, "ollievan", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {206, 1.0f, 0, "grindconcrete03", 1, -1},
        {207, 0.8f, 0, "grindconcrete12", 1, -1},
        {208, 1.0f, 0, "grindmetal03", 1, -1},
        {209, 0.7f, 0, "slidemetalX", 1, -1},
        {211, 0.7f, 0, "slideconcreteX", 1, -1},
        {11, 1.0f, 0, "slideconcrete10", 1, -1},
        {212, 1.0f, 0, "slidemetalX", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "metalon09", 0, -1},
        {215, 1.0f, 0, "metalon09", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {40, 1.0f, 0, "metaloffB", 0, -1},
        {53, 5.0f, 0, "hitfence1", 0, -1},
        {257, 1.0f, 0, "hitsodamachine", 0, -1},
        {82, 1.0f, 0, "hitpylon01", 0, -1},
        {80, 1.0f, 0, "hitpylon02", 0, -1},
        {81, 1.0f, 0, "hitpylon02", 0, -1},
        {104, 1.0f, 0, "hitpylon01", 0, -1},
        {102, 1.0f, 0, "hitpylon02", 0, -1},
        {103, 1.0f, 0, "hitpylon02", 0, -1},
        {106, 1.0f, 0, "hitpylon02", 0, -1},
        {107, 1.0f, 0, "hitpylon01", 0, -1},
        {278, 1.0f, 0, "hitpaddedpole2", 0, -1},
        {279, 1.0f, 0, "hitbrickwall", 0, -1},
        {256, 1.0f, 0, "hitdockdoors", 0, -1},
        {222, 1.0f, 0, "", 0, -1},
        {47, 0.4f, 0, "sscrowdbail2", 0, -1},
        {50, 0.7f, 0, "sscrowdboo2", 0, -1},
        {49, 0.7f, 0, "sscrowdcheer1", 0, -1},
        {48, 0.7f, 0, "sscrowdcheer3", 0, -1},
        {44, 0.9f, 0, "sscrowdwala1", 1, -1},
        {344, 1.0f, 0, "ssannouncer2", 0, -1},
        {281, 1.0f, 0, "unlatch3a", 0, -1},
        {282, 1.0f, 0, "hum1", 1, -1},
        {283, 1.0f, 0, "hum1", 1, -1},
        {284, 1.0f, 0, "hitbushX", 0, -1},
        {245, 1.0f, 0, "hum1", 0, -1},
        {269, 3.0f, 0, "birdsong3", 0, -1},
        {270, 3.0f, 0, "birdsong4", 0, -1},
        {271, 3.0f, 0, "birdsong5", 0, -1},
        {51, 1.0f, 0, "judgescore", 0, -1},
        {52, 1.0f, 0, "leaderboard2a", 0, -1},
        {160, 1.0f, 0, "buzzer1", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 10
    {
        {1, 0.5f, 0, "rollwoodA", 1, -1},
        {169, 0.2f, 0, "rollconcrete14", 1, -1},
        {0, 0.2f, 0, "rollconcrete2", 1, -1},
        {61, 0.5f, 0, "rollgrass03a", 1, -1},
        {73, 0.3f, 0, "rolltile1", 1, -1},
        {105, 0.3f, 0, "rolldirt1", 1, -1},
        {198, 1.0f, 0, "olliewoodA", 0, -1},
        {6, 1.0f, 0, "CollieD", 0, -1},
        {200, 0.6f, 0, "landwoodB", 0, -1},
        {5, 1.0f, 0, "landconcrete1", 0, -1},
        {202, 1.0f, 0, "landdirt3", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {206, 1.0f, 0, "grindconcrete03", 1, -1},
        {207, 0.8f, 0, "grindconcrete12", 1, -1},
        {209, 0.7f, 0, "slideconcreteX", 1, -1},
        {211, 0.7f, 0, "slideconcrete10", 1, -1},
        {11, 1.0f, 0, "slideconcrete10", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "", 0, -1},
        {40, 1.0f, 0, "metaloffB", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {60, 0.5f, 0, "hitbarrel2", 0, -1},
        {69, 0.3f, 0, "hitbarrel2", 0, -1},
        {53, 5.0f, 0, "hitfence1", 0, -1},
        {42, 5.0f, 0, "glasshit", 0, -1},
        {114, 1.0f, 0, "hitvehicle3", 0, -1},
        {43, 1.7f, 0, "fountainsplashX", 0, -1},
        {3, 1.0f, 0, "hitbushX", 0, -1},
        {259, 1.0f, 0, "hittreeX", 0, -1},
        {258, 1.0f, 0, "hitpole1", 0, -1},
        {366, 1.0f, 0, "hitpaddedpole", 0, -1},
        {367, 1.0f, 0, "hitchain", 0, -1},
        {289, 0.9f, 0, "busloop1", 0, -1},
        {290, 1.0f, 0, "bushonk1", 0, -1},
        {291, 1.0f, 0, "bushonk2a", 0, -1},
        {292, 1.0f, 0, "bustakeoff2", 0, -1},
        {293, 1.0f, 0, "bustakeoff1", 0, -1},
        {237, 0.4f, 0, "", 0, -1},
        {235, 0.4f, 0, "Pcrowd11", 0, -1},
        {243, 2.0f, 0, "fountain2", 1, -1},
        {94, 1.0f, 0, "pipeturn2a", 0, -1},
        {294, 1.0f, 0, "flush2", 0, -1},
        {368, 3.0f, 0, "hitbigfence", 0, -1},
        {295, 0.7f, 0, "carpass2", 0, -1},
        {296, 0.2f, 0, "train1", 1, -1},
        {316, 1.0f, 0, "libertybell1a", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 11
    {
        {1, 0.5f, 0, "rollwoodA", 1, -1},
        {105, 0.5f, 0, "rolldirt1", 1, -1},
        {0, 0.2f, 0, "rollconcrete2", 1, -1},
        {57, 0.5f, 0, "rolltile1", 1, -1},
        {198, 1.0f, 0, "olliewoodA", 0, -1},
        {6, 1.0f, 0, "CollieD", 0, -1},
        {200, 0.6f, 0, "landwoodB", 0, -1},
        {5, 1.0f, 0, "landconcrete1", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {206, 1.0f, 0, "grindconcrete03", 1, -1},
        {207, 0.8f, 0, "grindconcrete12", 1, -1},
        {209, 0.7f, 0, "slidemetalX", 1, -1},
        {11, 1.0f, 0, "slideconcreteX", 1, -1},
        {211, 0.7f, 0, "slideconcrete10", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "metalon09", 0, -1},
        {40, 1.0f, 0, "metalon09", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {323, 5.0f, 0, "bullshit6", 0, -1},
        {324, 5.0f, 0, "bullshit7", 0, -1},
        {325, 5.0f, 0, "bullloop1d", 1, -1},
        {326, 1.0f, 0, "bullsnort3", 0, -1},
        {327, 1.0f, 0, "bullsnort3", 0, -1},
        {328, 5.0f, 0, "bullroar2", 0, -1},
        {329, 5.0f, 0, "bullroar2", 0, -1},
        {330, 1.0f, 0, "hitbull1", 0, -1},
        {331, 1.0f, 0, "hitbull1", 0, -1},
        {332, 1.0f, 0, "bullplant6", 0, -1},
        {333, 5.0f, 0, "hitlightbulb2", 0, -1},
        {48, 2.0f, 0, "Mcrowd1", 0, -1},
        {49, 2.0f, 0, "Mcrowd4", 0, -1},
        {47, 1.0f, 0, "mcrowdbail", 0, -1},
        {50, 1.0f, 0, "mcrowdbail", 0, -1},
        {44, 0.4f, 0, "crowdwalaX", 0, -1},
        {334, 0.75f, 0, "bullcheer3a", 0, -1},
        {335, 0.75f, 0, "bullcheer7a", 0, -1},
        {336, 0.75f, 0, "bullcheer5", 0, -1},
        {337, 0.75f, 0, "bullcheer4a", 0, -1},
        {344, 1.0f, 0, "mannouncer3", 0, -1},
        {340, 5.0f, 0, "helidive10", 0, -1},
        {341, 5.0f, 0, "explode1", 0, -1},
        {51, 1.0f, 0, "judgescore", 0, -1},
        {52, 1.0f, 0, "leaderboard2a", 0, -1},
        {160, 1.0f, 0, "buzzer1", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 12
    {
        {1, 0.5f, 0, "rollmetal03", 1, -1},
        {6, 1.0f, 0, "copinghit1", 0, -1},
        {198, 1.0f, 0, "copinghit1", 0, -1},
        {200, 0.6f, 0, "olliedumpster", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {206, 1.0f, 0, "grindconcrete03", 1, -1},
        {207, 0.8f, 0, "grindconcrete12", 1, -1},
        {209, 0.7f, 0, "slidemetalX", 1, -1},
        {211, 0.7f, 0, "slideconcreteX", 1, -1},
        {11, 1.0f, 0, "slideconcrete10", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "metalon09", 0, -1},
        {215, 1.0f, 0, "copingland05", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {40, 1.0f, 0, "metaloffB", 0, -1},
        {222, 0.7f, 0, "crowd12", 0, -1},
        {48, 1.0f, 0, "crowd10", 0, -1},
        {47, 0.4f, 0, "crowdboo1", 0, -1},
        {50, 0.7f, 0, "mcrowdbail", 0, -1},
        {44, 0.9f, 0, "crowdwalaX", 1, -1},
        {49, 0.9f, 0, "mcrowdwhistle2", 0, -1},
        {360, 1.6f, 0, "helicopter15", 0, -1},
        {43, 1.0f, 0, "fallwater10", 0, -1},
        {98, 1.0f, 0, "fallwater11", 0, -1},
        {315, 0.4f, 0, "ocean10", 1, -1},
        {227, 0.8f, 0, "seagull1", 0, -1},
        {228, 0.8f, 0, "seagull2", 0, -1},
        {372, 0.8f, 0, "seagull5", 0, -1},
        {373, 0.8f, 0, "seagull7", 0, -1},
        {388, 1.0f, 0, "boat01", 1, -1},
        {389, 1.0f, 0, "boat02", 1, -1},
        {390, 1.0f, 0, "hittrash2", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 13
    {
        {1, 0.5f, 0, "rollplywood", 1, -1},
        {56, 0.5f, 0, "rollconcrete14", 1, -1},
        {0, 0.2f, 0, "rollconcrete2", 1, -1},
        {61, 0.5f, 0, "rollgrass03", 1, -1},
        {105, 0.5f, 0, "rolldirt1", 1, -1},
        {73, 0.5f, 0, "rollplexiglass1", 1, -1},
        {55, 0.5f, 0, "rollmetalsmooth2", 1, -1},
        {198, 1.0f, 0, "olliewoodA", 0, -1},
        {6, 1.0f, 0, "CollieD", 0, -1},
        {199, 1.0f, 0, "MollieA", 0, -1},
        {200, 0.6f, 0, "landwoodB", 0, -1},
        {5, 1.0f, 0, "landconcrete1", 0, -1},
        {202, 1.0f, 0, "landdirt3", 0, -1},
        {203, 1.0f, 0, "", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {206, 1.0f, 0, "grindconcrete03", 1, -1},
        {207, 0.8f, 0, "grindconcrete12", 1, -1},
        {209, 0.7f, 0, "slidemetalX", 1, -1},
        {11, 1.0f, 0, "slidemetalX", 1, -1},
        {211, 0.7f, 0, "slideconcreteX", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "metalon09", 0, -1},
        {40, 1.0f, 0, "copingland05", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {53, 5.0f, 0, "hitfenceX", 0, -1},
        {3, 5.0f, 0, "hitbushX", 0, -1},
        {345, 1.0f, 0, "hitflimsywood", 0, -1},
        {346, 1.0f, 0, "hitbikerack", 0, -1},
        {347, 1.0f, 0, "", 0, -1},
        {284, 1.0f, 0, "hittreeX", 0, -1},
        {299, 1.0f, 0, "hitsign", 0, -1},
        {348, 1.4f, 0, "wind", 1, -1},
        {349, 1.0f, 0, "heavenchoir6", 0, -1},
        {353, 5.0f, 0, "volcanoerupt3", 1, -1},
        {354, 5.0f, 0, "thunder1a", 1, -1},
        {355, 5.0f, 0, "demonlaugh1a", 0, -1},
        {356, 5.0f, 0, "demonlaugh5", 0, -1},
        {357, 5.0f, 0, "demonlaugh4", 0, -1},
        {358, 5.0f, 0, "respawn2a", 0, -1},
        {387, 5.0f, 0, "volcanodie", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 14
    {
        {1, 0.5f, 0, "rollwoodA", 1, -1},
        {56, 0.2f, 0, "rollconcrete14", 1, -1},
        {0, 0.2f, 0, "rollconcrete2", 1, -1},
        {57, 0.2f, 0, "rolltile1", 1, -1},
        {33, 1.0f, 0, "rolldirt1", 1, -1},
        {55, 0.5f, 0, "rollmetal01", 1, -1},
        {119, 0.5f, 0, "rollmetal01", 1, -1},
        {198, 1.0f, 0, "olliewoodA", 0, -1},
        {6, 1.0f, 0, "CollieD", 0, -1},
        {199, 1.0f, 0, "MollieA", 0, -1},
        {200, 0.6f, 0, "landwoodB", 0, -1},
        {5, 1.0f, 0, "landconcrete1", 0, -1},
        {202, 0.7f, 0, "landdirt3", 0, -1},
        {203, 1.0f, 0, "landdumpster", 0, -1},
        {35, 1.0f, 0, "landmetal3", 0, -1},
        {12, 1.0f, 0, "grindmetal03", 1, -1},
        {206, 1.0f, 0, "grindconcrete03", 1, -1},
        {207, 0.8f, 0, "grindconcrete12", 1, -1},
        {209, 0.7f, 0, "slidemetalX", 1, -1},
        {211, 0.7f, 0, "slideconcreteX", 1, -1},
        {11, 1.0f, 0, "slideconcrete10", 1, -1},
        {213, 1.0f, 0, "metalon09", 0, -1},
        {214, 1.0f, 0, "metalon09", 0, -1},
        {215, 1.0f, 0, "copingland05", 0, -1},
        {16, 1.0f, 0, "metaloffB", 0, -1},
        {40, 1.0f, 0, "metaloffB", 0, -1},
        {64, 1.0f, 0, "hitdumpsterX", 0, -1},
        {259, 5.0f, 0, "hittreeX", 0, -1},
        {3, 0.8f, 0, "hitbushX", 0, -1},
        {258, 0.7f, 0, "hitIbeam", 0, -1},
        {379, 1.0f, 0, "pungipit3", 0, -1},
        {53, 1.0f, 0, "hitfenceX", 0, -1},
        {-1, 0, 0, "", 0, -1},
    },
    // bank 15
    {
        {-1, 0, 0, "", 0, -1},
    },
    // bank 16
    {
        {-1, 0, 0, "", 0, -1},
    },
    // bank 17
    {
        {-1, 0, 0, "", 0, -1},
    },
};

// Maps a sound id to the bank entry that last claimed it, or null when no loaded bank has it. The
// pointers lead into SoundlibBanks, which has static storage, so they cannot dangle. Ids recur
// across banks: 176 is "backA" in bank 0 and "cess11" in bank 1, and whichever bank loads later
// decides what the id plays.
SSoundBankEntry* SoundlibIdTable[SOUNDLIB_SOUND_IDS];
// A slot is free exactly when its buffer pointer is null; Soundlib_LoadWav searches by that test
// and SlotValid refuses such slots. SOUNDLIB_LOOPING says how the buffer is to be played, while
// SOUNDLIB_PLAYING says that a looping sound has been started and not stopped since.
SSoundSlot SoundlibSlots[SOUNDLIB_SLOTS];
// Null until Soundlib_Init and again after Soundlib_Shutdown. The play calls return early on null
// and Soundlib_LoadWav reports failure, so the game can call them with no sound device open.
LPDIRECTSOUND SoundlibDevice;
// Wav_Load reads files through this pointer, so the source of the bytes can be swapped without
// touching the parser. A replacement has to return memory from new[] with its size filled in,
// because Wav_Load frees it with delete[], and null when the file cannot be read.
WavFileReader Wav_ReadFile = Wav_ReadPackFile;

namespace {

// A failing DirectSound call ends the program.
[[noreturn]] void Soundlib_Fatal(HRESULT result, int line) {
  // Because this function never returns, the code after a DS_CHECK may take the call's success for
  // granted and needs no path for undoing half-finished work. The error is logged first, while the
  // rest of the program's state is still in place.
  Log_DSError(result, __FILE__, line);
  D3dfunc_ReleaseAll(1);
  // The HRESULT itself becomes the exit status, so the process ends with a nonzero code that still
  // identifies the error.
  exit(result);
}

// Evaluates the call once and keeps its result, which matters because the argument has side
// effects such as creating or locking a buffer. It is a macro rather than a function so that
// __LINE__ gives the line of the failing call. FAILED tests for negative codes, so success codes
// other than DS_OK pass. The do-while wrapper makes it one statement that takes a semicolon, also
// under an if without braces.
#define DS_CHECK(call)                                \
  do {                                                \
    HRESULT dsResult = (call);                        \
    if (FAILED(dsResult)) Soundlib_Fatal(dsResult, __LINE__); \
  } while (0)

// The gate for slot numbers that come from callers or from bank entries. It turns away -1, which
// marks an entry that is not loaded and is also what a failed load returns, as well as indexes
// past the array and slots whose buffer has been released. The range tests must stay ahead of the
// array access.
bool SlotValid(int slot) {
  return slot >= 0 && slot < SOUNDLIB_SLOTS && SoundlibSlots[slot].buffer != nullptr;
}

// Expects a slot that has already passed SlotValid, since it uses the buffer without checking it.
void Soundlib_ApplyVolume(int slot, int left, int right) {
  SSoundSlot& s = SoundlibSlots[slot];
  // The entry's volume is a per-sound gain on top of the caller's levels: the same levels come out
  // louder for an entry with 5.0 than for one with 0.2. A slot filled by Soundlib_LoadWav directly
  // has no bank entry to consult, and then the levels count unscaled.
  float factor = s.entry ? s.entry->volume : 1.0f;
  DS_CHECK(s.buffer->SetVolume(Soundlib_Volume(left, right, factor)));
}

// Starts the buffer at its current position, without rewinding. That is what lets a halted loop go
// on from where it was, while a sound stopped by Soundlib_StopSlot begins at the start because
// that call moved the position back. Like Soundlib_ApplyVolume, it relies on the caller having
// checked the slot.
void Soundlib_Start(int slot) {
  SSoundSlot& s = SoundlibSlots[slot];
  bool looping = (s.flags & SOUNDLIB_LOOPING) != 0;
  // DirectSound accepts Play on a buffer that is already playing and lets it run on, so starting a
  // sound twice neither restarts it nor layers a second copy; each slot has one buffer and
  // therefore one voice.
  DS_CHECK(s.buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
  // The mark goes to looping entries alone. A one-shot ends by itself without any notice to this
  // code, so a mark on it would go stale and Soundlib_ResumeLooping would play the finished sound
  // again.
  if (s.entry && s.entry->loop) s.flags |= SOUNDLIB_PLAYING;
}

}  // namespace

// Turns a pair of levels and an entry's gain into a DirectSound volume, which is an attenuation in
// hundredths of a decibel: 0 is full volume and negative values are quieter. Levels of 5000 and
// 5000 with gain 1.0 give 5000 * 0.4 = 2000, and 2000 - 2857 = -857, or 8.57 dB down. With gain
// 0.5 the result is 1000 - 2857 = -1857.
LONG Soundlib_Volume(int left, int right, float factor) {
  // Both sides are folded into one level, so a sound is never panned: 8000 and 2000 sound the same
  // as 5000 and 5000. Integer division drops the half, so levels 1 and 0 average to 0.
  int average = (left + right) / 2;
  // The level times the factor is a float product, then scaled in double.
  double v = std::fmin((double)((float)average * factor) * 0.4, 2857.142822);
  // The cap just above 2857 makes the largest result 2857 - 2857 = 0, the loudest value
  // DirectSound takes. With gain 1.0 an average of 7143 reaches it, since 7143 * 0.4 = 2857.2;
  // with gain 5.0 an average of 1429 is enough. An average of 0 gives -2857, which is quiet but
  // not silent, so callers stop the sound for zero levels instead of relying on the volume.
  // Truncation is toward zero, so 4.8 counts as 4.
  LONG volume = (LONG)std::trunc(v) - 2857;
  // A negative average on a loud entry goes below what the mixer takes.
  return volume < DSBVOLUME_MIN ? DSBVOLUME_MIN : volume;
}

// Opens the default sound device for the window and empties both lookup tables. Call it before any
// bank is loaded: the slots are cleared without releasing what they hold, so a buffer loaded
// earlier would be lost.
void Soundlib_Init(HWND window) {
  DS_CHECK(DirectSoundCreate(nullptr, &SoundlibDevice, nullptr));
  // DirectSound wants a cooperative level set before buffers are played, so this comes directly
  // after the device is created.
  DS_CHECK(SoundlibDevice->SetCooperativeLevel(window, DSSCL_EXCLUSIVE));
  DSCAPS caps;
  memset(&caps, 0, sizeof(caps));
  // DirectSound checks this size field to tell which version of the structure it was given, and
  // GetCaps fails if it is not set.
  caps.dwSize = sizeof(caps);
  DS_CHECK(SoundlibDevice->GetCaps(&caps));
  memset(SoundlibIdTable, 0, sizeof(SoundlibIdTable));
  // All-zero is the idle state of a slot: no buffer, no entry and no flags.
  memset(SoundlibSlots, 0, sizeof(SoundlibSlots));
}

// Releases the sound buffers and then the device that made them. A second call is harmless,
// because every pointer is null by then and each step is skipped.
void Soundlib_Shutdown() {
  // Stopping works through the buffers, so it has to come before they are released below.
  Soundlib_StopAll();
  for (SSoundSlot& s : SoundlibSlots) {
    if (s.buffer) s.buffer->Release();
    // Nulling the pointer is what marks the slot free. It also makes SlotValid reject any slot
    // number a caller still holds, instead of letting it reach a released buffer.
    s.buffer = nullptr;
    s.flags = 0;
  }
  if (SoundlibDevice) SoundlibDevice->Release();
  SoundlibDevice = nullptr;
}

// Loads what is not yet loaded from one bank. An entry's slot field is its load state: -1 means
// not loaded, and a slot number means that it owns that slot. Files that fail are passed over and
// the rest of the bank still loads. A bank number outside the table is ignored.
void Soundlib_LoadBank(int bank) {
  if (bank < 0 || bank >= SOUNDLIB_BANKS) return;
  for (int i = 0; i < SOUNDLIB_BANK_ENTRIES; i++) {
    SSoundBankEntry& e = SoundlibBanks[bank][i];
    // Id -1 closes each bank's list, so a new entry has to go before that line. A bank that used
    // every position would need no closing entry, since the loop count ends the walk.
    if (e.id == -1) break;
    // A sound that is loaded already keeps its slot: opening a bank twice takes no new slots.
    if (!e.name[0] || e.slot != -1) continue;
    char path[64];
    // The entry name becomes a path under audio, for example "selectD" turns into
    // "audio/selectD.wav". The prefix and extension take 10 characters and the terminator one, so
    // names of up to 53 characters fit; a longer one would be cut short by snprintf.
    snprintf(path, sizeof(path), "audio/%s.wav", e.name);
    int slot = Soundlib_LoadWav(path);
    // A missing file, an unsuitable format or a full slot table leaves the entry at -1. Its id is
    // not entered in the id table for this bank, and the next call for the same bank tries the
    // file again.
    if (slot == -1) continue;
    e.slot = slot;
    // The slot points back to its entry so that the play calls, which may know just the slot
    // number, can find the volume factor and the loop flag.
    SoundlibSlots[slot].entry = &e;
    // Overwrites whatever entry held this id before, which is how the bank loaded last wins. The
    // range test keeps an id beyond the table from being written outside it; such an entry still
    // loads and can be reached through its slot.
    if (e.id >= 0 && e.id < SOUNDLIB_SOUND_IDS) SoundlibIdTable[e.id] = &e;
    // Has to follow Soundlib_LoadWav, which resets the slot's flags to 0. Soundlib_Start reads
    // this bit to choose between playing once and looping.
    if (e.loop) SoundlibSlots[slot].flags |= SOUNDLIB_LOOPING;
  }
}

// Undoes Soundlib_LoadBank for one bank. Entries that were never loaded are skipped, so freeing a
// bank that is partly loaded, or was already freed, does no work for them.
void Soundlib_FreeBank(int bank) {
  if (bank < 0 || bank >= SOUNDLIB_BANKS) return;
  for (int i = 0; i < SOUNDLIB_BANK_ENTRIES; i++) {
    SSoundBankEntry& e = SoundlibBanks[bank][i];
    if (e.id == -1) break;
    if (e.slot == -1) continue;
    // Runs while e.slot still holds the number, since the release and the next line both need it;
    // the field goes back to -1 only after that.
    Soundlib_ReleaseSlot(e.slot);
    // Without this the next sound put in the slot by a direct Soundlib_LoadWav would inherit this
    // entry's volume factor and loop setting.
    SoundlibSlots[e.slot].entry = nullptr;
    e.slot = -1;
    if (e.id >= 0 && e.id < SOUNDLIB_SOUND_IDS) SoundlibIdTable[e.id] = nullptr;
  }
}

// Loads one wave file into the lowest free slot and returns the slot number, or -1 if there is no
// free slot, no device or no usable file. The slot counts as taken only once CreateSoundBuffer has
// stored a buffer in it, so the early returns leave it free. A slot filled here without a bank has
// no looping flag and plays once.
int Soundlib_LoadWav(const char* path) {
  int slot = 0;
  while (slot < SOUNDLIB_SLOTS && SoundlibSlots[slot].buffer) slot++;
  if (slot == SOUNDLIB_SLOTS || !SoundlibDevice) {
    Log_Printf("ERROR: %s at %s line %d\n", path, __FILE__, __LINE__);
    return -1;
  }
  SSoundSlot& s = SoundlibSlots[slot];
  // Clears the flags of the slot's former sound, so that an old looping or playing mark does not
  // carry over to the new one.
  s.flags = 0;
  WAVEFORMATEX format;
  DWORD size = 0;
  // From here this function owns the samples and has to delete them, which it does once they are
  // copied into the buffer. Wav_Load also fills in the format and the byte count that the buffer
  // description needs.
  uint8_t* samples = Wav_Load(path, &format, &size);
  if (!samples) {
    Log_Printf("\t\tERROR!!!! Loading WAV file %s!!!\r\n", path);
    return -1;
  }
  DSBUFFERDESC desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = DSBUFFERDESC_SIZE;
  // The control flags have to be asked for at creation. SetVolume fails on a buffer made without
  // DSBCAPS_CTRLVOLUME, and through DS_CHECK that failure would end the program at the first sound
  // played.
  desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = size;
  desc.lpwfxFormat = &format;
  DS_CHECK(SoundlibDevice->CreateSoundBuffer(&desc, &s.buffer, nullptr));
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // Locking gives direct access to the buffer's memory. The interface may return the range in two
  // parts, because a locked range can wrap around the end of the buffer; starting at 0 for the
  // full size, the first part is expected to cover it all.
  HRESULT result = s.buffer->Lock(0, size, &part1, &bytes1, &part2, &bytes2, 0);
  // Buffer memory can be taken away by the system, after which Lock reports it as lost until
  // Restore gets it back. The lock is tried once more, and any other error, or a second failure,
  // falls through to the check below.
  if (result == DSERR_BUFFERLOST) {
    DS_CHECK(s.buffer->Restore());
    result = s.buffer->Lock(0, size, &part1, &bytes1, &part2, &bytes2, 0);
  }
  DS_CHECK(result);
  memcpy(part1, samples, bytes1);
  // The second part continues where the first left off, so its source begins bytes1 into the
  // samples.
  if (part2 && bytes2) memcpy(part2, samples + bytes1, bytes2);
  // Takes the pointers exactly as Lock returned them, with the number of bytes written to each
  // part. The samples must all be in place by now, since the pointers are no longer valid
  // afterwards.
  DS_CHECK(s.buffer->Unlock(part1, bytes1, part2, bytes2));
  delete[] samples;
  return slot;
}

// Gives a slot back for reuse. Numbers that are out of range or already free are ignored, so
// releasing twice is harmless. The entry link stays untouched here; Soundlib_FreeBank clears it
// along with the entry's own slot field.
void Soundlib_ReleaseSlot(int slot) {
  if (!SlotValid(slot)) return;
  Soundlib_StopSlot(slot);
  SoundlibSlots[slot].buffer->Release();
  SoundlibSlots[slot].buffer = nullptr;
  SoundlibSlots[slot].flags = 0;
}

// Plays the sound that the loaded banks assign to the id and returns its slot, which the caller
// can pass to the slot calls later. The result is -1 when nothing could be played: no device, an
// id outside the table, or an id that no loaded bank supplies. The pitch argument has no effect on
// the result.
int Soundlib_PlaySound(int id, int left, int right, int pitch) {
  if (!SoundlibDevice) return -1;
  // Ids come from level scripts too; one outside the table names no sound.
  if (id < 0 || id >= SOUNDLIB_SOUND_IDS) {
    Log_Printf("\t\tSound id %i out of range\r\n", id);
    return -1;
  }
  SSoundBankEntry* e = SoundlibIdTable[id];
  // The id table is null for ids that are not loaded, so the pointer test has to come before the
  // entry's slot is read.
  if (!e || !SlotValid(e->slot)) return -1;
  int slot = e->slot;
  // Two levels below 1 are a request to stop, and the slot is still returned because the sound
  // exists. One positive side is enough to play: levels 0 and 40 average to 20. Negative levels
  // stop the sound here, unlike in Soundlib_PlaySlot, where they leave the volume alone.
  if (left < 1 && right < 1) {
    Soundlib_StopSlot(slot);
    return slot;
  }
  // The volume is set before the start so that no part of the sound is heard at the level left
  // over from its previous use.
  Soundlib_ApplyVolume(slot, left, right);
  Soundlib_Start(slot);
  return slot;
}

// Starts a slot, with three cases for the levels. If either is positive, the volume is set first.
// If both are 0, the sound is stopped and rewound. Anything else, such as -1 and -1, starts it
// with the volume it already has, which is what Soundlib_ResumeLooping depends on.
void Soundlib_PlaySlot(int slot, int left, int right) {
  if (!SoundlibDevice || !SlotValid(slot)) return;
  if (left > 0 || right > 0) {
    Soundlib_ApplyVolume(slot, left, right);
  } else if (left == 0 && right == 0) {
    Soundlib_StopSlot(slot);
    return;
  }
  Soundlib_Start(slot);
}

// Adjusts a sound that the caller updates repeatedly, such as a rolling loop whose level changes.
// The first call with a positive level starts it; while the playing mark stands, later calls
// change only the volume. Levels of 0 and 0 stop it and clear the mark, so a later positive level
// starts it again from the beginning.
void Soundlib_SetSlotVolume(int slot, int left, int right) {
  if (!SlotValid(slot)) return;
  // Soundlib_Start sets the mark for looping entries alone, so a slot without the loop setting
  // goes through Soundlib_PlaySlot on every call.
  if (!(SoundlibSlots[slot].flags & SOUNDLIB_PLAYING)) Soundlib_PlaySlot(slot, left, right);
  if (!SoundlibDevice) return;
  if (left > 0 || right > 0) {
    // For a sound started by the line above this repeats the same volume; for one already running
    // it is the step that changes it.
    Soundlib_ApplyVolume(slot, left, right);
  } else if (left == 0 && right == 0) {
    Soundlib_StopSlot(slot);
  }
}

// A full stop: the buffer halts, goes back to its first sample and loses the playing mark, so
// Soundlib_ResumeLooping will not bring it back.
void Soundlib_StopSlot(int slot) {
  if (!SlotValid(slot)) return;
  SSoundSlot& s = SoundlibSlots[slot];
  DS_CHECK(s.buffer->Stop());
  // Stop leaves the position where it was, so without this rewind the next start would begin in
  // the middle of the sound.
  DS_CHECK(s.buffer->SetCurrentPosition(0));
  s.flags &= ~SOUNDLIB_PLAYING;
}

// Stops the buffer but keeps both its position and the playing mark. That is the difference from
// Soundlib_StopSlot, and it is what allows the sound to be picked up again at the same point.
void Soundlib_HaltSlot(int slot) {
  if (!SlotValid(slot)) return;
  DS_CHECK(SoundlibSlots[slot].buffer->Stop());
}

// Stops and rewinds every loaded sound, one-shots included. Their buffers stay loaded and can be
// played again at once.
void Soundlib_StopAll() {
  for (int i = 0; i < SOUNDLIB_SLOTS; i++)
    if (SoundlibSlots[i].buffer) Soundlib_StopSlot(i);
}

// Halts the loops that are marked as playing. One-shots carry no mark and run on to their end. The
// marks survive the pause and serve as the list of what Soundlib_ResumeLooping has to restart, so
// no separate record is kept.
void Soundlib_PauseLooping() {
  for (int i = 0; i < SOUNDLIB_SLOTS; i++)
    if (SoundlibSlots[i].buffer && (SoundlibSlots[i].flags & SOUNDLIB_PLAYING)) Soundlib_HaltSlot(i);
}

// Restarts every slot that still has the playing mark, passing -1 and -1 so that each keeps its
// volume and goes on from where it was halted. A loop stopped with Soundlib_StopSlot during the
// pause has lost its mark and stays silent. A loop that was never halted just keeps playing.
void Soundlib_ResumeLooping() {
  for (int i = 0; i < SOUNDLIB_SLOTS; i++)
    if (SoundlibSlots[i].buffer && (SoundlibSlots[i].flags & SOUNDLIB_PLAYING)) Soundlib_PlaySlot(i, -1, -1);
}

void Soundlib_SetPitch(int, int) {}
int Soundlib_GetPitch(int) { return 0; }

// Reads a whole file into memory from new[], which the caller has to free with delete[]. On any
// failure it returns null, closes the handle if one was opened and leaves the size untouched.
uint8_t* Wav_ReadPackFile(const char* name, DWORD* size) {
  int handle = PCopen(name, 0, 0);
  if (handle == -1) return nullptr;
  // Seeking to the end returns the offset there, which is the file's length; the second seek goes
  // back to the start so that the read covers everything.
  int length = PClseek(handle, 0, 2);
  PClseek(handle, 0, 0);
  // An empty file counts as a failure, as does a negative result from the seek, which must not
  // reach the allocation below.
  if (length <= 0) {
    PCclose(handle);
    return nullptr;
  }
  uint8_t* image = new uint8_t[length];
  // A short read is treated as a failure, since a partly filled image would hand uninitialised
  // bytes to the parser.
  if (PCread(handle, image, length) != length) {
    PCclose(handle);
    delete[] image;
    return nullptr;
  }
  PCclose(handle);
  *size = (DWORD)length;
  return image;
}

// Extracts the PCM samples from a wave file held in memory. It returns a new[] copy that the
// caller must delete, or null if the file is not a wave, is not in a playable format or has too
// little data. The size is written only on success, while the format may have been filled in even
// when null is returned.
uint8_t* Wav_Parse(const uint8_t* image, DWORD imageSize, WAVEFORMATEX* format, DWORD* size) {
  // The memory reader takes the length as a signed 32-bit value, so a larger image would turn
  // negative there.
  if (!image || imageSize == 0 || imageSize > 0x7FFFFFFF) return nullptr;
  MMIOINFO info;
  memset(&info, 0, sizeof(info));
  // FOURCC_MEM makes the multimedia file calls work on the given block instead of a disk file. The
  // const_cast is needed because the structure has a plain char pointer; the file is opened for
  // reading, so the image is not written to.
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = const_cast<char*>(reinterpret_cast<const char*>(image));
  info.cchBuffer = (LONG)imageSize;
  HMMIO file = mmioOpenA(nullptr, &info, MMIO_READ);
  if (!file) return nullptr;
  uint8_t* samples = nullptr;
  MMCKINFO riff, fmt, data;
  memset(&riff, 0, sizeof(riff));
  memset(&fmt, 0, sizeof(fmt));
  memset(&data, 0, sizeof(data));
  // A RIFF file is a tree of tagged chunks. The outer one is matched by its form type, the two
  // inside it by their chunk ids. The id of the format chunk is padded with a space because the
  // tags are four characters long.
  riff.fccType = mmioStringToFOURCCA("WAVE", 0);
  fmt.ckid = mmioStringToFOURCCA("fmt ", 0);
  data.ckid = mmioStringToFOURCCA("data", 0);
  memset(format, 0, sizeof(*format));
  bool ok = mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR &&
            mmioDescend(file, &fmt, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR && fmt.cksize >= 16;
  if (ok) {
    // The format record is 18 bytes; a plain 16-byte PCM chunk leaves the size word 0.
    LONG want = fmt.cksize < sizeof(WAVEFORMATEX) ? (LONG)fmt.cksize : (LONG)sizeof(WAVEFORMATEX);
    // Sizes of 16, 18 and 40 bytes read 16, 18 and 18 bytes, so a longer record cannot overrun the
    // structure. A read that returns fewer bytes than asked for rejects the file.
    ok = mmioRead(file, reinterpret_cast<char*>(format), want) == want;
    // A 17-byte chunk would fill just half of the size word, so it is cleared for every record
    // shorter than the full structure.
    if (want < (LONG)sizeof(WAVEFORMATEX)) format->cbSize = 0;
    // Moves to the end of the format chunk, past any bytes that were not read, because the search
    // for the data chunk starts from the current position. It follows that the data chunk has to
    // come after the format chunk to be found.
    mmioAscend(file, &fmt, 0);
  }
  // PCM only, and only what the mixer can play (a bad record must not reach the mixer).
  ok = ok && format->wFormatTag == WAVE_FORMAT_PCM && (format->nChannels == 1 || format->nChannels == 2) &&
       (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) &&
       format->nBlockAlign == format->nChannels * format->wBitsPerSample / 8 &&
       format->nSamplesPerSec >= DSBFREQUENCY_MIN && format->nSamplesPerSec <= DSBFREQUENCY_MAX;
  // Giving the outer chunk as parent limits the search to its contents. Other chunks on the way to
  // the data are skipped.
  if (ok) ok = mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
  if (ok) {
    // Cuts the data to whole sample frames: 16-bit stereo has 4 bytes a frame, so 1003 bytes
    // become 1000. The division cannot be by zero, because the format check above requires a block
    // size equal to channels times bits / 8, which is at least 1.
    DWORD length = data.cksize - data.cksize % format->nBlockAlign;
    // DirectSound refuses buffers smaller than this, and a refusal in Soundlib_LoadWav would end
    // the program; here such a file merely fails to load.
    if (length >= DSBSIZE_MIN) {
      samples = new uint8_t[length];
      // If the data ends before its stated length, the partial copy is thrown away and the file
      // counts as unreadable.
      if (mmioRead(file, reinterpret_cast<char*>(samples), (LONG)length) != (LONG)length) {
        delete[] samples;
        samples = nullptr;
      } else {
        *size = length;
      }
    }
  }
  // Reached on every path once the memory file is open, whatever the outcome, which is why the
  // steps above carry a flag along instead of returning early. The image still belongs to the
  // caller.
  mmioClose(file, 0);
  return samples;
}

// Joins reading and parsing: the caller gets samples to delete[], or null if either step fails.
uint8_t* Wav_Load(const char* name, WAVEFORMATEX* format, DWORD* size) {
  DWORD imageSize = 0;
  uint8_t* image = Wav_ReadFile(name, &imageSize);
  if (!image) return nullptr;
  uint8_t* samples = Wav_Parse(image, imageSize, format, size);
  // The image can go at this point whether or not parsing worked, because the samples are a
  // separate copy and do not point into it.
  delete[] image;
  return samples;
}
