#include "stage/rooms/TmvRooms.h"

#include "stage/rooms/ReflectionTapRooms.h"
#include "stage/rooms/SeatingPlanPreset.h"
#include "stage/rooms/TmvRoomImage.h"

#include "TamviraBinaryData.h"

#include <cmath>
#include <map>
#include <vector>

namespace tmv
{
/** One surface of a room: a rectangle from corners C, A, B, or a polygon; 1-based corner numbers. */
struct SurfaceData
{
    bool isRectangle;
    int cornerCount;
    int corners[Polygon::maxVertices];
};

/** Everything that sets one room apart from the others. */
struct RoomData
{
    const char* name;
    std::int32_t code;
    const char* description;
    StageSize stage;
    RoomImageExtents extents;
    double levelExponent;
    float tailMs;
    const char* const* responseA;
    int sizeA;
    const char* const* responseB;
    int sizeB;
    unsigned refusedPlans; // bit n set: seating plan id n is refused
    const Vector3* corners;
    int cornerCount;
    const SurfaceData* surfaces;
    int surfaceCount;
    const char* picture;   // built-in resource name; none for Free Field
    const char* thumbnail; // built-in resource name
    const ReflectionTapRoomConstants* reflectionTaps; // none for Free Field
};

namespace
{
constexpr unsigned refuse (int id) noexcept { return 1u << id; }

template <typename T, int N>
constexpr int countOf (const T (&)[N]) noexcept { return N; }

// Corner points are in the stage frame (x right, y into the stage, z up), in m.

// The surfaces of the rooms that share a shape, by corner numbers: a box of corners P1 .. P8 (floor
// and ceiling corner in turn, round the walls) has four walls, the ceiling and the floor;
constexpr SurfaceData boxSurfaces[] = {
    { true, 3, { 2, 4, 1 } }, // S0
    { true, 3, { 4, 6, 3 } }, // S1
    { true, 3, { 6, 8, 5 } }, // S2
    { true, 3, { 8, 2, 7 } }, // S3
    { false, 4, { 2, 8, 6, 4 } }, // S4 ceiling
    { false, 4, { 7, 1, 3, 5 } }, // S5 floor
};
// a five-walled room of corners P1 .. P10 (the same way round) has five walls, ceiling and floor.
constexpr SurfaceData fiveWallSurfaces[] = {
    { true, 3, { 2, 4, 1 } }, // S0
    { true, 3, { 4, 6, 3 } }, // S1
    { true, 3, { 6, 8, 5 } }, // S2
    { true, 3, { 2, 1, 10 } }, // S3
    { true, 3, { 7, 8, 9 } }, // S4
    { false, 5, { 2, 10, 8, 6, 4 } }, // S5 ceiling
    { false, 5, { 7, 9, 1, 3, 5 } }, // S6 floor
};

// Cathedral
constexpr Vector3 cathedralCorners[] = {
    { -17.785f, -57.044f, -0.892f }, // P1
    { -17.785f, -57.044f, 36.762f }, // P2
    { 18.947f, -55.404f, -0.892f }, // P3
    { 18.947f, -55.404f, 36.762f }, // P4
    { 21.681f, 49.201f, -0.892f }, // P5
    { 21.681f, 49.201f, 36.762f }, // P6
    { -19.152f, 50.295f, -0.892f }, // P7
    { -19.152f, 50.295f, 36.762f }, // P8
};

// Chamber
constexpr Vector3 chamberCorners[] = {
    { -9.595f, -8.781f, -1.178f }, // P1
    { -9.595f, -8.781f, 10.234f }, // P2
    { 9.768f, -9.803f, -1.178f }, // P3
    { 9.768f, -9.803f, 10.234f }, // P4
    { 8.463f, 17.786f, -1.178f }, // P5
    { 8.463f, 17.786f, 10.234f }, // P6
    { -9.652f, 17.032f, -1.178f }, // P7
    { -9.652f, 17.032f, 10.234f }, // P8
};

// Church
constexpr Vector3 churchCorners[] = {
    { -7.223f, -23.584f, -0.625f }, // P1
    { -7.223f, -23.584f, 14.834f }, // P2
    { 7.71f, -24.072f, -0.625f }, // P3
    { 7.71f, -24.072f, 14.834f }, // P4
    { 7.466f, 11.67f, -0.625f }, // P5
    { 7.466f, 11.67f, 14.834f }, // P6
    { -7.71f, 11.588f, -0.625f }, // P7
    { -7.71f, 11.588f, 14.834f }, // P8
    { -4.768f, 11.914f, -0.625f }, // P9
    { -4.768f, 11.914f, 14.834f }, // P10
    { 4.498f, 11.67f, -0.625f }, // P11
    { 4.498f, 11.67f, 14.834f }, // P12
    { -7.141f, 5.367f, -0.625f }, // P13
    { -7.141f, 5.367f, 14.834f }, // P14
    { 7.629f, 5.53f, -0.625f }, // P15
    { 7.629f, 5.53f, 14.834f }, // P16
    { -7.954f, -3.848f, -0.625f }, // P17
    { -7.954f, -3.848f, 14.834f }, // P18
    { 7.466f, -3.523f, -0.625f }, // P19
    { 7.466f, -3.523f, 14.834f }, // P20
    { -4.443f, 17.914f, -0.625f }, // P21
    { 4.173f, 17.67f, -0.625f }, // P22
    { 4.173f, 17.67f, 14.834f }, // P23
    { -4.443f, 17.914f, 14.834f }, // P24
    { 12.208f, 5.042f, -0.625f }, // P25
    { 12.37f, -2.954f, -0.625f }, // P26
    { 12.37f, -2.954f, 14.834f }, // P27
    { 12.208f, 5.042f, 14.834f }, // P28
    { -12.533f, -3.198f, -0.625f }, // P29
    { -11.883f, 5.042f, -0.625f }, // P30
    { -11.883f, 5.042f, 14.834f }, // P31
    { -12.533f, -3.198f, 14.834f }, // P32
};
constexpr SurfaceData churchSurfaces[] = {
    { true, 3, { 2, 4, 1 } }, // S0
    { true, 3, { 6, 5, 16 } }, // S1
    { true, 3, { 8, 7, 10 } }, // S2
    { true, 3, { 2, 1, 18 } }, // S3
    { true, 3, { 26, 27, 25 } }, // S4
    { true, 3, { 7, 8, 13 } }, // S5
    { true, 3, { 22, 23, 21 } }, // S6
    { true, 3, { 5, 6, 11 } }, // S7
    { true, 3, { 30, 31, 29 } }, // S8
    { true, 3, { 3, 4, 19 } }, // S9
    { true, 3, { 21, 24, 9 } }, // S10
    { true, 3, { 23, 22, 12 } }, // S11
    { true, 3, { 25, 28, 15 } }, // S12
    { true, 3, { 27, 26, 20 } }, // S13
    { true, 3, { 29, 32, 17 } }, // S14
    { true, 3, { 31, 30, 14 } }, // S15
    { false, 16, { 14, 8, 10, 24, 23, 12, 6, 16, 28, 27, 20, 4, 2, 18, 32, 31 } }, // S16 ceiling
    { false, 16, { 13, 30, 29, 17, 1, 3, 19, 26, 25, 15, 5, 11, 22, 21, 9, 7 } }, // S17 floor
};

// Concert Hall A
constexpr Vector3 concertHallACorners[] = {
    { -14.03f, -21.921f, -1.748f }, // P1
    { -14.03f, -21.921f, 12.44f }, // P2
    { 14.203f, -21.588f, -1.748f }, // P3
    { 14.203f, -21.588f, 12.44f }, // P4
    { 13.994f, 21.062f, -1.748f }, // P5
    { 13.994f, 21.062f, 12.44f }, // P6
    { -13.192f, 21.69f, -1.748f }, // P7
    { -13.192f, 21.69f, 12.44f }, // P8
};

// Concert Hall B: polygons only.
constexpr Vector3 concertHallBCorners[] = {
    { -14.136f, -37.203f, 6.934f }, // P1
    { -14.136f, -37.203f, 12.776f }, // P2
    { 14.136f, -37.203f, 6.934f }, // P3
    { 14.136f, -37.203f, 12.776f }, // P4
    { 15.52f, 25.619f, -1.185f }, // P5
    { 15.52f, 25.619f, 12.299f }, // P6
    { -15.52f, 24.008f, -1.185f }, // P7
    { -15.52f, 24.008f, 12.299f }, // P8
    { -24.767f, -6.731f, -1.185f }, // P9
    { 24.767f, -6.731f, -1.185f }, // P10
    { -28.208f, 3.131f, -1.185f }, // P11
    { -28.208f, 3.131f, 20.003f }, // P12
    { 28.208f, 3.131f, -1.185f }, // P13
    { 28.208f, 3.131f, 20.003f }, // P14
};
constexpr SurfaceData concertHallBSurfaces[] = {
    { false, 6, { 7, 11, 9, 10, 13, 5 } }, // S0 level floor
    { false, 5, { 12, 2, 1, 9, 11 } }, // S1
    { false, 5, { 13, 10, 3, 4, 14 } }, // S2
    { false, 4, { 14, 6, 5, 13 } }, // S3
    { false, 4, { 5, 6, 8, 7 } }, // S4 wall behind the stage
    { false, 3, { 12, 8, 6 } }, // S5 sloping ceiling over the stage, left and rear half
    { false, 4, { 11, 7, 8, 12 } }, // S6
    { false, 4, { 9, 1, 3, 10 } }, // S7 floor rising towards the rear
    { false, 4, { 14, 4, 2, 12 } }, // S8 sloping ceiling over the rear
    { false, 4, { 4, 3, 1, 2 } }, // S9 rear wall
    // P12, P8, P6 and P14 do not lie in one plane (P14 is 1.04 m off the other three): the ceiling
    // over the stage is two triangles folded along P12-P6, the fold that keeps the hall convex.
    { false, 3, { 12, 6, 14 } }, // S10 sloping ceiling over the stage, right and front half
};

// Opera
constexpr Vector3 operaCorners[] = {
    { -12.276f, -6.047f, -2.012f }, // P1
    { -12.276f, -6.047f, 14.706f }, // P2
    { 10.805f, -6.047f, -2.012f }, // P3
    { 10.805f, -6.047f, 14.706f }, // P4
    { 15.136f, 28.977f, -2.012f }, // P5
    { 15.136f, 28.977f, 14.706f }, // P6
    { -15.871f, 29.344f, -2.012f }, // P7
    { -15.871f, 29.344f, 14.706f }, // P8
    { -6.592f, -14.261f, -2.012f }, // P9
    { -6.592f, -14.261f, 14.706f }, // P10
    { 5.533f, -12.239f, -2.012f }, // P11
    { 5.533f, -12.239f, 14.706f }, // P12
    { -15.136f, 12.306f, -2.012f }, // P13
    { -15.136f, 12.306f, 14.706f }, // P14
    { 16.055f, 12.674f, -2.012f }, // P15
    { 16.055f, 12.674f, 14.706f }, // P16
    { -11.173f, 12.308f, -2.012f }, // P17
    { -11.173f, 12.308f, 14.706f }, // P18
    { 10.989f, 11.94f, -2.012f }, // P19
    { 10.989f, 11.94f, 14.706f }, // P20
};
constexpr SurfaceData operaSurfaces[] = {
    { true, 3, { 4, 3, 12 } }, // S0
    { true, 3, { 6, 5, 16 } }, // S1
    { true, 3, { 6, 8, 5 } }, // S2
    { true, 3, { 2, 1, 18 } }, // S3
    { true, 3, { 7, 8, 13 } }, // S4
    { true, 3, { 1, 2, 9 } }, // S5
    { true, 3, { 9, 10, 11 } }, // S6
    { true, 3, { 3, 4, 19 } }, // S7
    { false, 10, { 14, 8, 6, 16, 20, 4, 12, 10, 2, 18 } }, // S8 ceiling
    { false, 10, { 7, 13, 17, 1, 9, 11, 3, 19, 15, 5 } }, // S9 floor
};

// Scoring Stage A
constexpr Vector3 scoringStageACorners[] = {
    { -13.826f, -7.316f, -0.441f }, // P1
    { -13.826f, -7.316f, 8.114f }, // P2
    { 13.733f, -6.756f, -0.441f }, // P3
    { 13.733f, -6.756f, 8.114f }, // P4
    { 7.569f, 9.378f, -0.441f }, // P5
    { 7.569f, 9.378f, 8.114f }, // P6
    { -13.826f, 7.292f, -0.441f }, // P7
    { -13.826f, 7.292f, 8.114f }, // P8
    { 0.037f, -5.977f, -0.441f }, // P9
    { 0.037f, -5.977f, 8.114f }, // P10
    { 14.418f, 5.157f, -0.441f }, // P11
    { 14.418f, 5.157f, 8.114f }, // P12
    { -2.399f, 9.191f, -0.441f }, // P13
    { -2.399f, 9.191f, 8.114f }, // P14
};
constexpr SurfaceData scoringStageASurfaces[] = {
    { true, 3, { 2, 10, 1 } }, // S0
    { true, 3, { 4, 12, 3 } }, // S1
    { true, 3, { 5, 6, 13 } }, // S2
    { true, 3, { 8, 2, 7 } }, // S3
    { true, 3, { 4, 3, 10 } }, // S4
    { true, 3, { 6, 5, 12 } }, // S5
    { true, 3, { 14, 8, 13 } }, // S6
    { false, 7, { 7, 1, 9, 3, 11, 5, 13 } }, // S7 floor
    { false, 7, { 10, 2, 8, 14, 6, 12, 4 } }, // S8 ceiling
};

// Scoring Stage B
constexpr Vector3 scoringStageBCorners[] = {
    { 4.713f, -12.904f, -0.6f }, // P1
    { 4.713f, -12.904f, 20.0f }, // P2
    { 16.693f, -1.47f, -0.6f }, // P3
    { 16.693f, -1.47f, 20.0f }, // P4
    { 8.799f, 18.699f, -0.6f }, // P5
    { 8.799f, 18.699f, 20.0f }, // P6
    { -7.011f, 20.056f, -0.6f }, // P7
    { -7.011f, 20.056f, 20.0f }, // P8
    { -15.807f, -2.381f, -0.6f }, // P9
    { -15.807f, -2.381f, 20.0f }, // P10
};

// Studio
constexpr Vector3 studioCorners[] = {
    { -8.284f, -6.936f, -0.42f }, // P1
    { -8.284f, -6.936f, 11.307f }, // P2
    { 8.37f, -5.158f, -0.42f }, // P3
    { 8.37f, -5.158f, 11.307f }, // P4
    { 8.37f, 6.879f, -0.42f }, // P5
    { 8.37f, 6.879f, 11.307f }, // P6
    { -8.628f, 7.337f, -0.42f }, // P7
    { -8.628f, 7.337f, 11.307f }, // P8
    { -9.603f, 0.421f, -0.42f }, // P9
    { -9.603f, 0.421f, 11.307f }, // P10
};

#define TAMVIRA_ROOM_IR(Room) &TamviraBinaryData::Room##_IR1_wav, TamviraBinaryData::Room##_IR1_wavSize, \
                              &TamviraBinaryData::Room##_IR2_wav, TamviraBinaryData::Room##_IR2_wavSize
#define TAMVIRA_ROOM_MODEL(corners, surfaces) corners, countOf (corners), surfaces, countOf (surfaces)

constexpr RoomData cathedralData {
    "Cathedral", fourCharCode ("Cath"),
    "Reverb Time: 4.0-6.0s\nPredelay: 100-120ms\nStage Size: 18m x 26m",
    { 18.0, 26.0, 10.0, 8.0 }, { 60.0, 40.0, 0.0, 15.5 }, 0.0, 310.0f,
    TAMVIRA_ROOM_IR (Cathedral), 0u, TAMVIRA_ROOM_MODEL (cathedralCorners, boxSurfaces),
    "Cathedral_png", "Cathedral_Thumbnail_png", &reflectionTapRooms::cathedral
};

constexpr RoomData chamberData {
    "Chamber", fourCharCode ("Cham"),
    "Reverb Time: 1.2-1.6s\nPredelay: 50-70ms\nStage Size: 15.0m x 15.5m",
    { 15.0, 15.5, 10.0, 7.0 }, { 32.0, 28.0, 0.0, 12.3 }, 0.15, 200.0f,
    TAMVIRA_ROOM_IR (Chamber),
    refuse (TmvRoom::seatingOrchestraLarge) | refuse (TmvRoom::seatingOrchestraChoir) | refuse (TmvRoom::seatingChoir),
    TAMVIRA_ROOM_MODEL (chamberCorners, boxSurfaces),
    "Chamber_png", "Chamber_Thumbnail_png", &reflectionTapRooms::chamber
};

constexpr RoomData churchData {
    "Church", fourCharCode ("Chur"),
    "Reverb Time: 3.0-4.0s\nPredelay: 60-80ms\nStage Size: 14m x 19m",
    { 14.0, 19.0, 10.0, 6.0 }, { 37.0, 34.0, 0.0, 8.0 }, 0.05, 410.0f,
    TAMVIRA_ROOM_IR (Church), refuse (TmvRoom::seatingOrchestraChoir), TAMVIRA_ROOM_MODEL (churchCorners, churchSurfaces),
    "Church_png", "Church_Thumbnail_png", &reflectionTapRooms::church
};

constexpr RoomData concertHallAData {
    "Concert Hall A", fourCharCode ("CoHA"),
    "Reverb Time: 2.0-2.4s\nPredelay: 70-90ms\nStage Size: 20m x 23m",
    { 20.0, 23.0, 10.0, 8.5 }, { 40.0, 32.0, 0.0, 9.0 }, 0.0, 310.0f,
    TAMVIRA_ROOM_IR (ConcertHallA), 0u, TAMVIRA_ROOM_MODEL (concertHallACorners, boxSurfaces),
    "ConcertHallA_png", "ConcertHallA_Thumbnail_png", &reflectionTapRooms::concertHallA
};

constexpr RoomData concertHallBData {
    "Concert Hall B", fourCharCode ("CoHB"),
    "Reverb Time: 2.2-2.6s\nPredelay: 90-110ms\nStage Size: 18m x 20m",
    { 18.0, 20.0, 10.0, 6.0 }, { 36.0, 30.0, 0.0, 7.0 }, -0.1, 310.0f,
    TAMVIRA_ROOM_IR (ConcertHallB), 0u, TAMVIRA_ROOM_MODEL (concertHallBCorners, concertHallBSurfaces),
    "ConcertHallB_png", "ConcertHallB_Thumbnail_png", &reflectionTapRooms::concertHallB
};

constexpr RoomData freeFieldData {
    "Free Field", fourCharCode ("FrFi"),
    "Reverb Time: 0.0s\nPredelay: 0ms\nStage Size: 50m x 50m",
    { 50.0, 50.0, 10.0, 20.0 }, { 50.0, 50.0, 0.0, 20.0 }, 0.0, 0.0f,
    nullptr, 0, nullptr, 0, 0u, nullptr, 0, nullptr, 0,
    nullptr, "FreeField_Thumbnail_png", nullptr
};

constexpr RoomData operaData {
    "Opera", fourCharCode ("Oper"),
    "Reverb Time: 1.6-2.0s\nPredelay: 70-90ms\nStage Size: 16m x 22m",
    { 16.0, 22.0, 10.0, 8.0 }, { 40.0, 35.0, 0.0, 13.0 }, 0.05, 310.0f,
    TAMVIRA_ROOM_IR (Opera), 0u, TAMVIRA_ROOM_MODEL (operaCorners, operaSurfaces),
    "Opera_png", "Opera_Thumbnail_png", &reflectionTapRooms::opera
};

constexpr RoomData scoringStageAData {
    "Scoring Stage A", fourCharCode ("ScSA"),
    "Reverb Time: 1.8-2.2s\nPredelay: 60-80ms\nStage Size: 22m x 14m",
    { 22.0, 14.0, 8.0, 3.0 }, { 38.0, 24.0, 0.0, 7.8 }, 0.0, 200.0f,
    TAMVIRA_ROOM_IR (ScoringStageA), refuse (TmvRoom::seatingOrchestraChoir) | refuse (TmvRoom::seatingChoir),
    TAMVIRA_ROOM_MODEL (scoringStageACorners, scoringStageASurfaces),
    "ScoringStageA_png", "ScoringStageA_Thumbnail_png", &reflectionTapRooms::scoringStageA
};

constexpr RoomData scoringStageBData {
    "Scoring Stage B", fourCharCode ("ScSB"),
    "Reverb Time: 2.0-2.4s\nPredelay: 75-90ms\nStage Size: 16m x 16m",
    { 16.0, 16.0, 10.0, 3.5 }, { 40.0, 39.0, 0.0, 15.0 }, 0.2, 310.0f,
    TAMVIRA_ROOM_IR (ScoringStageB), 0u, TAMVIRA_ROOM_MODEL (scoringStageBCorners, fiveWallSurfaces),
    "ScoringStageB_png", "ScoringStageB_Thumbnail_png", &reflectionTapRooms::scoringStageB
};

constexpr RoomData studioData {
    "Studio", fourCharCode ("Stdi"),
    "Reverb Time: 0.8-1.2s\nPredelay: 40-60ms\nStage Size: 16m x 11m",
    { 16.0, 11.0, 5.0, 2.5 }, { 27.0, 22.0, 0.0, 9.5 }, 0.0, 200.0f,
    TAMVIRA_ROOM_IR (Studio),
    refuse (TmvRoom::seatingOrchestraLarge) | refuse (TmvRoom::seatingOrchestraMedium)
        | refuse (TmvRoom::seatingOrchestraChoir) | refuse (TmvRoom::seatingChoir),
    TAMVIRA_ROOM_MODEL (studioCorners, fiveWallSurfaces),
    "Studio_png", "Studio_Thumbnail_png", &reflectionTapRooms::studio
};

#undef TAMVIRA_ROOM_IR
#undef TAMVIRA_ROOM_MODEL

// Constant-initialised singletons: they exist before any code runs.
const TmvCathedral cathedral;
const TmvChamber chamber;
const TmvChurch church;
const TmvConcertHallA concertHallA;
const TmvConcertHallB concertHallB;
const TmvFreeField freeField;
const TmvOpera opera;
const TmvScoringStageA scoringStageA;
const TmvScoringStageB scoringStageB;
const TmvStudio studio;
} // namespace

const RoomData& TmvCathedral::data() const noexcept { return cathedralData; }
const RoomData& TmvChamber::data() const noexcept { return chamberData; }
const RoomData& TmvChurch::data() const noexcept { return churchData; }
const RoomData& TmvConcertHallA::data() const noexcept { return concertHallAData; }
const RoomData& TmvConcertHallB::data() const noexcept { return concertHallBData; }
const RoomData& TmvFreeField::data() const noexcept { return freeFieldData; }
const RoomData& TmvOpera::data() const noexcept { return operaData; }
const RoomData& TmvScoringStageA::data() const noexcept { return scoringStageAData; }
const RoomData& TmvScoringStageB::data() const noexcept { return scoringStageBData; }
const RoomData& TmvStudio::data() const noexcept { return studioData; }

bool TmvRoom::acceptsSeatingPlan (int) const noexcept
{
    return true;
}

const char* TmvTableRoom::getName() const noexcept { return data().name; }
std::int32_t TmvTableRoom::getId() const noexcept { return data().code; }
double TmvTableRoom::getReflectionLevelExponent() const noexcept { return data().levelExponent; }
const ReflectionTapRoomConstants* TmvTableRoom::getReflectionTapConstants() const noexcept { return data().reflectionTaps; }
StageSize TmvTableRoom::getStageSize() const noexcept { return data().stage; }
RoomImageExtents TmvTableRoom::getImageExtents() const noexcept { return data().extents; }
const char* TmvTableRoom::getDescription() const noexcept { return data().description; }

bool TmvTableRoom::acceptsSeatingPlan (int seatingPlanId) const noexcept
{
    if (seatingPlanId < 0 || seatingPlanId >= 32)
        return true;
    return (data().refusedPlans & refuse (seatingPlanId)) == 0;
}

bool TmvRoom::acceptsSeatingPlan (const SeatingPlanPreset& plan) const noexcept
{
    return acceptsSeatingPlan (plan.getId());
}

std::unique_ptr<TmvRoomImage> TmvTableRoom::createRoomImage() const
{
    const auto& room = data();
    if (room.picture == nullptr)
        return std::make_unique<FreeFieldImage>();

    // Looked up by name, so the engine also links before the pictures exist: their generator uses it.
    int bytes = 0;
    const auto* picture = TamviraBinaryData::getNamedResource (room.picture, bytes);
    return std::make_unique<TmvRenderedRoomImage> (*this, picture, bytes);
}

namespace
{
/** The decoded thumbnails, by their embedded data; filled on first use and kept for the process. */
struct ThumbnailCache
{
    ThumbnailCache()
    {
        // JUCE counts live pixel data in a static of its own; making one image first has that
        // counter built before this cache, so it is still there when the cache goes at exit.
        const juce::Image first (juce::Image::ARGB, 1, 1, true);
    }

    juce::CriticalSection lock;
    std::map<const void*, juce::Image> images;
};

ThumbnailCache& thumbnailCache()
{
    static ThumbnailCache cache;
    return cache;
}
} // namespace

juce::Image TmvTableRoom::getThumbnail() const
{
    int bytes = 0;
    const auto* thumbnail = TamviraBinaryData::getNamedResource (data().thumbnail, bytes);
    if (thumbnail == nullptr || bytes <= 0)
        return {};

    // Every gallery of every editor asks for all ten: each is decoded once and shared.
    auto& cache = thumbnailCache();
    const juce::ScopedLock sl (cache.lock);
    auto& image = cache.images[thumbnail];
    if (! image.isValid())
        image = juce::ImageFileFormat::loadFrom (thumbnail, (size_t) bytes);
    return image;
}

void TmvTableRoom::createRoomModel (RoomModel& out) const
{
    const auto& room = data();
    auto corner = [&room] (int number) { return room.corners[number - 1]; };

    std::vector<Rectangle3d> rectangles;
    std::vector<Polygon> polygons;
    for (int i = 0; i < room.surfaceCount; ++i)
    {
        const auto& surface = room.surfaces[i];
        if (surface.isRectangle)
        {
            rectangles.emplace_back (corner (surface.corners[0]), corner (surface.corners[1]), corner (surface.corners[2]));
        }
        else
        {
            Polygon polygon;
            for (int v = 0; v < surface.cornerCount; ++v)
                polygon.addVertex (corner (surface.corners[v]));
            polygons.push_back (polygon);
        }
    }

    out.build (rectangles, polygons);
}

RoomReflectionTail TmvTableRoom::getReflectionTail() const
{
    const auto& room = data();
    RoomReflectionTail tail;
    if (room.responseA == nullptr)
        return tail;

    tail.pathCount = 1;
    tail.active = 1;
    tail.maxTapDelaysMs.add (room.tailMs);
    tail.responseA = *room.responseA;
    tail.sizeA = room.sizeA;
    tail.responseB = *room.responseB;
    tail.sizeB = room.sizeB;
    tail.interpolationSteps = 100;
    return tail;
}

const TmvRoom& getRoom (std::int32_t code) noexcept
{
    switch (code)
    {
        case fourCharCode ("Cath"): return cathedral;
        case fourCharCode ("Cham"): return chamber;
        case fourCharCode ("Chur"): return church;
        case fourCharCode ("CoHA"): return concertHallA;
        case fourCharCode ("CoHB"): return concertHallB;
        case fourCharCode ("FrFi"): return freeField;
        case fourCharCode ("Oper"): return opera;
        case fourCharCode ("ScSA"): return scoringStageA;
        case fourCharCode ("ScSB"): return scoringStageB;
        case fourCharCode ("Stdi"): return studio;
        default: return concertHallA;
    }
}

const TmvRoom& getDefaultRoom() noexcept
{
    return concertHallA;
}

void getAllRooms (juce::Array<const TmvRoom*>& rooms)
{
    const TmvRoom* const gallery[] = { &concertHallA, &concertHallB, &scoringStageA, &scoringStageB, &studio,
                                       &chamber, &opera, &church, &cathedral, &freeField };
    for (const auto* room : gallery)
        rooms.add (room);
}
} // namespace tmv
