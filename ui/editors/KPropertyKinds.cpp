#include "ui/editors/KPropertyKinds.h"

#include "foundation/KLocalizedText.h"

#include <algorithm>

namespace KPropertyTable
{
const std::array<KPropertyKind, kNumProperties> gPropertyKinds { {
    // number  label row, suffix    tooltip row, suffix    kind  section  multi  fixed
    {   0, 113, "",    43, "",    2,  0, true,  false  }, // ID
    {   1, 114, "",    44, "",    0,  0, true,  false  }, // Name
    {   2, 115, "",    45, "",    0,  0, true,  false  }, // Type
    {   3, 116, "",    46, "",    2,  2, true,  false  }, // X
    {   4, 117, "",    46, "",    2,  2, true,  false  }, // Y
    {   5, 118, "",    47, "",    2,  2, true,  false  }, // Width
    {   6, 119, "",    47, "",    2,  2, true,  false  }, // Height
    {   7, 121, "",    48, "",    4,  3, true,  false  }, // Object Color
    {   8, 395, "",    49, "",    4,  3, true,  false  }, // Border Color
    {   9, 120, "",    50, "",    4,  3, true,  false  }, // Text Color
    {  10, 122, "",    51, "",    5,  4, true,  false  }, // # of Input
    {  11, 123, "",    52, "",    5,  4, true,  false  }, // # of Output
    {  12, 124, "",    53, "",    5,  5, true,  false  }, // # of Bands
    {  13, 131, "",    56, "",    0, 29, true,  false  }, // Device Name
    {  14, 130, "",    57, "",    0, 29, true,  false  }, // Module Name (ID)
    {  15, 129, "",    58, "",    0, 29, true,  false  }, // Parameter (ID)
    {  16, 126, "",    59, "",    2, 29, true,  false  }, // Module Type #
    {  17, 127, "",    60, "",    2, 29, true,  false  }, // Channel ID
    {  18, 128, "",    61, "",    2, 29, true,  false  }, // Aux ID
    {  19, 627, "",    62, "",   13, 29, false, false  }, // Control List
    {  20, 134, "",    63, "",    0,  1, true,  false  }, // Manufacturer
    {  21, 135, "",    64, "",    0, 30, true,  false  }, // Screen Name
    {  22, 136, "",    65, "",    5,  3, true,  true   }, // Font Size
    {  23, 138, "",    66, "",    0, 19, true,  false  }, // UI Max Value
    {  24, 139, "",    67, "",    0, 19, true,  false  }, // UI Min Value
    {  25, 140, "",    68, "",    0, 19, true,  false  }, // UI Step Size
    {  26, 141, "",    69, "",    0, 19, true,  false  }, // Control Action Value
    {  27, 141, "",    69, "",    6, 19, true,  false  }, // Control Action Value
    {  28, 780, "",   173, "",    6, 12, true,  true   }, // Act as action button
    {  29, 142, "",    70, "",    2, 15, true,  false  }, // LED Threshold
    {  30, 143, "",    71, "",    4, 15, true,  false  }, // LED Color
    {  31, 144, "",    72, "",   11, 31, true,  true   }, // Image File Name
    {  32, 145, "",    73, "",    7, 18, true,  false  }, // Invert
    {  33, 146, "",    74, "",    1, 13, true,  false  }, // Label Text
    {  34, 147, "",    75, "",    0, 22, true,  false  }, // Cable ID
    {  35, 148, "",    76, "",    0, 21, true,  false  }, // Source Label
    {  36, 149, "",    77, "",    0, 21, true,  false  }, // Dest. Label
    {  37, 150, "",    78, "",    0, 21, true,  false  }, // Propagate Label
    {  38, 151, "",    79, "",    0, 22, true,  false  }, // Type
    {  39, 447, "",    80, "",    0, 22, true,  false  }, // Length
    {  40, 559, "",    81, "",    0, 22, true,  false  }, // Description
    {  41, 796, "",   184, "",    4, 22, true,  false  }, // Cable Color
    {  42, 152, "",    82, "",    0,  1, true,  false  }, // Model/Part
    {  43, 200, "",    83, "",    5, 23, true,  false  }, // Sampling Rate :
    {  44, 160, "",    84, "1.", 14, 25, true,  false  }, // MIPs %
    {  45, 160, "",    84, "2.", 14, 26, true,  false  }, // MIPs %
    {  46, 161, "A",   85, "1.", 14, 25, true,  false  }, // Data Mem A
    {  47, 161, "A",   85, "2.", 14, 26, true,  false  }, // Data Mem A
    {  48, 161, "B",   86, "1.", 14, 25, true,  false  }, // Data Mem B
    {  49, 161, "B",   86, "2.", 14, 26, true,  false  }, // Data Mem B
    {  50, 162, "A",   87, "1.", 14, 25, true,  false  }, // Program Mem A
    {  51, 162, "A",   87, "2.", 14, 26, true,  false  }, // Program Mem A
    {  52, 162, "B",   -1, "",   14, 25, true,  false  }, // Program Mem B
    {  53, 162, "B",   -1, "",   14, 26, true,  false  }, // Program Mem B
    {  54, 722, "A",   -1, "",   14, 25, true,  false  }, // Instruction Mem A
    {  55, 722, "A",   -1, "",   14, 26, true,  false  }, // Instruction Mem A
    {  56, 722, "B",   -1, "",   14, 25, true,  false  }, // Instruction Mem B
    {  57, 722, "B",   -1, "",   14, 26, true,  false  }, // Instruction Mem B
    {  58, 163, "",    -1, "",   14, 25, true,  false  }, // External Mem 
    {  59, 163, "",    -1, "",   14, 26, true,  false  }, // External Mem 
    {  60, 692, "",    92, "",    2, 24, true,  false  }, // DSP Core
    {  61, 160, "",    88, "",   14, 24, true,  false  }, // MIPs %
    {  62, 161, "A",   89, "",   14, 24, true,  false  }, // Data Mem A
    {  63, 161, "B",   90, "",   14, 24, true,  false  }, // Data Mem B
    {  64, 162, "A",   91, "",   14, 24, true,  false  }, // Program Mem A
    {  65, 162, "B",   -1, "",   14, 24, true,  false  }, // Program Mem B
    {  66, 722, "A",   -1, "",   14, 24, true,  false  }, // Instruction Mem A
    {  67, 722, "B",   -1, "",   14, 24, true,  false  }, // Instruction Mem B
    {  68, 163, "",    -1, "",   14, 24, true,  false  }, // External Mem 
    {  69, 829, "",   191, "",    0, 28, true,  false  }, // Panel Settings Password
    {  70, 164, "",    93, "",    0, 28, true,  false  }, // Control Interface Password
    {  71, 208, "",    94, "",    5, 32, true,  true   }, // Line Thickness
    {  72, 399, "",    95, "",    7, 32, true,  false  }, // Fill Area
    {  73, 112, "",    96, "",    0, 20, true,  false  }, // Label
    {  74, 150, "",    97, "",    0, 20, true,  false  }, // Propagate Label
    {  75, 295, "",    98, "",    5, 16, true,  true   }, // # of LEDs
    {  76, 143, "",    99, "",    4, 16, true,  false  }, // LED Color
    {  77, 762, "",   100, "",    4, 16, true,  false  }, // LED Color
    {  78, 296, "",   101, "",    1, 14, true,  false  }, // ON Label
    {  79, 297, "",   102, "",    1, 14, true,  false  }, // OFF Label
    {  80, 527, "",   103, "",   11, 14, true,  false  }, // On Image Name
    {  81, 528, "",   104, "",   11, 14, true,  false  }, // Off Image Name
    {  82, 758, "",   105, "",    4, 14, true,  false  }, // Off Color
    {  83, 529, "",   106, "",    1, 30, true,  false  }, // Button Label
    {  84, 530, "",   107, "",   11, 30, true,  false  }, // Button Image Name
    {  85, 531, "",   108, "",    5, 12, true,  true   }, // Page Button Type
    {  86, 322, "",   109, "",    5, 12, true,  true   }, // Dial Type
    {  87, 324, "",   110, "",    5, 12, true,  true   }, // Meter Type
    {  88, 325, "",   111, "",    5, 12, true,  true   }, // Button Type
    {  89, 400, "",   112, "",    5, 12, true,  true   }, // Line Type
    {  90, 535, "",   113, "",    0, 19, true,  false  }, // Max Value Display
    {  91, 536, "",   114, "",    0, 19, true,  false  }, // Min Value Display
    {  92, 537, "",   115, "",    0, 19, true,  false  }, // Option Value Display
    {  93, 760, "",   116, "",    4, 17, true,  false  }, // Knob Color
    {  94, 761, "",   117, "",    4, 17, true,  false  }, // Rail Color
    {  95, 763, "",   118, "",    8, 19, true,  false  }, // Show Value Unit
    {  96, 333, "",   119, "",    5,  7, true,  true   }, // Ethernet
    {  97, 334, "",   120, "",    5,  7, true,  true   }, // RS232
    {  98, 335, "",   121, "",    5,  7, true,  true   }, // RS485
    {  99, 336, "",   122, "",    5,  7, true,  true   }, // POT
    { 100, 984, "",   227, "",    5,  7, true,  true   }, // USB
    { 101, 330, "",   123, "",    5,  8, true,  true   }, // Audio
    { 102, 330, "",   124, "",    5,  9, true,  true   }, // Audio
    { 103, 331, "",   125, "",    5,  8, true,  true   }, // Logic
    { 104, 331, "",   126, "",    5,  9, true,  true   }, // Logic
    { 105, 332, "",   127, "",    5,  8, true,  true   }, // Control
    { 106, 332, "",   128, "",    5,  9, true,  true   }, // Control
    { 107, 327, "",   129, "",    5,  8, true,  true   }, // Dante Audio
    { 108, 327, "",   130, "",    5,  9, true,  true   }, // Dante Audio
    { 109, 339, "",   131, "",    5,  8, true,  true   }, // Network Logic
    { 110, 339, "",   132, "",    5,  9, true,  true   }, // Network Logic
    { 111, 340, "",   133, "",    5,  8, true,  true   }, // Network Control
    { 112, 340, "",   134, "",    5,  9, true,  true   }, // Network Control
    { 113, 693, "",   135, "",    6, 38, true,  false  }, // Power ON Preset
    { 114, 338, "1",  136, "",    6, 10, true,  false  }, // Card Slot 1
    { 115, 338, "2",  136, "",    6, 10, true,  false  }, // Card Slot 2
    { 116, 338, "3",  136, "",    6, 10, true,  false  }, // Card Slot 3
    { 117, 338, "4",  136, "",    6, 10, true,  false  }, // Card Slot 4
    { 118, 338, "5",  136, "",    6, 10, true,  false  }, // Card Slot 5
    { 119, 338, "6",  136, "",    6, 10, true,  false  }, // Card Slot 6
    { 120, 338, "7",  136, "",    6, 10, true,  false  }, // Card Slot 7
    { 121, 338, "8",  136, "",    6, 10, true,  false  }, // Card Slot 8
    { 122, 338, "9",   -1, "",    6, 10, true,  false  }, // Card Slot 9
    { 123, 338, "10",  -1, "",    6, 10, true,  false  }, // Card Slot 10
    { 124, 338, "11",  -1, "",    6, 10, true,  false  }, // Card Slot 11
    { 125, 338, "12",  -1, "",    6, 10, true,  false  }, // Card Slot 12
    { 126, 338, "13",  -1, "",    6, 10, true,  false  }, // Card Slot 13
    { 127, 338, "14",  -1, "",    6, 10, true,  false  }, // Card Slot 14
    { 128, 338, "15",  -1, "",    6, 10, true,  false  }, // Card Slot 15
    { 129, 338, "16",  -1, "",    6, 10, true,  false  }, // Card Slot 16
    { 130, 338, "17",  -1, "",    6, 10, true,  false  }, // Card Slot 17
    { 131, 338, "18",  -1, "",    6, 10, true,  false  }, // Card Slot 18
    { 132, 338, "19",  -1, "",    6, 10, true,  false  }, // Card Slot 19
    { 133, 338, "20",  -1, "",    6, 10, true,  false  }, // Card Slot 20
    { 134, 338, "21",  -1, "",    6, 10, true,  false  }, // Card Slot 21
    { 135, 338, "22",  -1, "",    6, 10, true,  false  }, // Card Slot 22
    { 136, 338, "23",  -1, "",    6, 10, true,  false  }, // Card Slot 23
    { 137, 338, "24",  -1, "",    6, 10, true,  false  }, // Card Slot 24
    { 138, 559, "",   137, "",    0, 33, false, false  }, // Description
    { 139, 429, "",   138, "",    0, 33, true,  false  }, // Device IP
    { 140, 430, "",   139, "",    2, 33, true,  false  }, // Port
    { 141, 431, "",   140, "",    5, 33, true,  true   }, // Protocol
    { 142, 450, "",   141, "",    8, 33, true,  false  }, // Keep connected
    { 143, 646, "",   142, "",    8, 33, true,  false  }, // Periodic Read
    { 144, 472, "",   143, "",    5, 19, true,  true   }, // Num of Decimal
    { 145, 473, "",   144, "",    0, 19, true,  false  }, // Display Unit
    { 146, 470, "",   145, "",   12, 33, false, false  }, // Detail Config
    { 147, 539, "",   146, "",    0, 34, true,  false  }, // Home URL
    { 148, 540, "",   147, "",    8, 34, true,  false  }, // Show Menu Bar
    { 149, 542, "",   148, "",    8, 34, true,  false  }, // Back Button
    { 150, 543, "",   149, "",    8, 34, true,  false  }, // Forward Button
    { 151, 541, "",   150, "",    8, 34, true,  false  }, // Reload Button
    { 152, 561, "",   151, "",    8, 28, true,  false  }, // Auto Logout
    { 153, 562, "",   152, "",    8, 28, true,  false  }, // Timeout Logout
    { 154, 649, "",   153, "",    4, 36, true,  false  }, // BG Color
    { 155, 650, "",   154, "",   11, 36, true,  false  }, // BG Image
    { 156, 574, "",   155, "",    0, 35, false, false  }, // Title
    { 157, 490, "",   156, "",    0, 35, false, false  }, // Number
    { 158, 572, "",   157, "",    0, 35, false, false  }, // Date
    { 159, 573, "",   158, "",   12, 35, false, false  }, // Document Details
    { 160, 653, "",   159, "",    2, 37, true,  false  }, // Network Delay ms
    { 161, 655, "",   160, "",    8, 41, true,  false  }, // Non-Controllable
    { 162, 657, "",   161, "",    6, 10, true,  false  }, // Dante Option Card
    { 163, 559, "",   162, "",    0, 29, true,  false  }, // Description
    { 164, 658, "",   163, "",    8, 17, true,  false  }, // Disable Text Input
    { 165, 718, "",   164, "",    6, 39, false, true   }, // Project Web Interface
    { 166, 719, "",   165, "",    6, 39, false, true   }, // Project Scheduler
    { 167, 720, "",   166, "",    6, 39, false, true   }, // Project Controller
    { 168, 756, "",   167, "",    5,  6, true,  false  }, // # Of Groups
    { 169, 835, "",   189, "",    0, 19, true,  false  }, // Remap to Max Value
    { 170, 836, "",   189, "",    0, 19, true,  false  }, // Remap to Min Value
    { 171, 472, "",   143, "",    5, 19, true,  true   }, // Num of Decimal
    { 172, 473, "",   144, "",    0, 19, true,  false  }, // Display Unit
    { 173, 837, "",   190, "",    0, 28, true,  false  }, // Remote Loading Password
    { 174, 976, "",   223, "",    0, 28, true,  false  }, // Panel Master Password
    { 175, 977, "",   224, "",    5, 28, true,  true   }, // Master Timeout
    { 176, 839, "",   192, "",    2, 14, true,  false  }, // Min. ON Hold Time (ms)
    { 177, 840, "",   193, "",    2, 14, true,  false  }, // ON/OFF Repeat Time (ms)
    { 178, 849, "",   197, "",    5, 14, true,  true   }, // Wall Control Type
    { 179, 988, "",   229, "",    5, 14, true,  true   }, // Timeout
    { 180, 845, "",   194, "",    5, 40, true,  true   }, // Number Of Taps
    { 181, 846, "",   195, "",   12, 40, false, false  }, // Load Coefficients
    { 182, 848, "",   196, "",    2, 40, false, false  }, // # of Taps in coef. data
    { 183, 859, "",   201, "",    8, 14, true,  false  }, // Advance Mode Only
    { 184, 861, "",   204, "",    5, 11, true,  false  }, // Num Of Dante
    { 185, 862, "",   204, "",    5, 11, true,  false  }, // Num Of Network Logic
    { 186, 863, "",   204, "",    5, 11, true,  false  }, // Num Of Network Voltage
    { 187, 875, "",   204, "",    5,  4, true,  true   }, // # of Audio In
    { 188, 876, "",   204, "",    5,  4, true,  true   }, // # of Audio Out
    { 189, 877, "",   204, "",    5,  4, true,  true   }, // # of Logic In
    { 190, 878, "",   204, "",    5,  4, true,  true   }, // # of Logic Out
    { 191, 879, "",   204, "",    5,  4, true,  true   }, // # of Voltage In
    { 192, 880, "",   204, "",    5,  4, true,  true   }, // # of Voltage Out
    { 193, 877, "",   204, "",    5,  4, true,  true   }, // # of Logic In
    { 194, 878, "",   204, "",    5,  4, true,  true   }, // # of Logic Out
    { 195, 881, "",   204, "",    5,  4, true,  true   }, // # of Numeric In
    { 196, 882, "",   204, "",    5,  4, true,  true   }, // # of Numeric Out
    { 197, 883, "",   204, "",    5,  4, true,  true   }, // # of Binary In
    { 198, 884, "",   204, "",    5,  4, true,  true   }, // # of Binary Out
    { 199, 886, "",   208, "",    0, 21, false, false  }, // Wire Tag Label
    { 200, 889, "",   209, "",    8, 28, true,  false  }, // Show Launchpad
    { 201, 890, "",   210, "",    8, 28, true,  false  }, // Timeout Home
    { 202, 918, "",   213, "",    0, 41, false, false  }, // Lua UI Object Name
    { 203, 919, "",   214, "",   15, 41, false, false  }, // Available UI Names
    { 204, 953, "",    -1, "",    1, 19, true,  false  }, // Override Button Label
    { 205, 959, "",   222, "",    8, 13, true,  false  }, // Use bitmap as label
    { 206, 112, "",    74, "",    0, 13, true,  false  }, // Label
    { 207, 144, "",    72, "",   11, 13, true,  false  }, // Image File Name
    { 208, 144, "",    72, "",   11, 42, true,  false  }, // Image File Name
    { 209, 987, "",   228, "",    2, 28, true,  false  }, // Timeout Time(s)
    { 210, 989, "",   230, "",   14, 27, true,  false  }, // Phantom Power
} };

const std::array<KPropertySection, kNumSections> gPropertySections { {
    // number  title row  suffix
    {  0,   90, "" }, // Component
    {  1,  111, "" }, // Manufacturer
    {  2,   91, "" }, // Position
    {  3,   92, "" }, // Appearance
    {  4,   93, "" }, // Input Output Modules
    {  5,   94, "" }, // Frequency Bands
    {  6,  755, "" }, // Room Combine Group
    {  7,  326, "" }, // Device Connectivity
    {  8,  328, "" }, // Input Connection
    {  9,  329, "" }, // Output Connection
    { 10,  337, "" }, // Device IO Card Configuration
    { 11,  860, "" }, // Network Based IO Configurable Size
    { 12,  323, "" }, // Control Appearence / Functionality
    { 13,  112, "" }, // Label
    { 14,  294, "" }, // Control Button
    { 15,   95, "" }, // LED Information
    { 16,  293, "" }, // Control Meter
    { 17,  759, "" }, // Control Dial
    { 18,   96, "" }, // Display Indicator On/Off Status
    { 19,   98, "" }, // Component Range
    { 20,  292, "" }, // IO Point
    { 21,   99, "" }, // Link Information
    { 22,  100, "" }, // Cable Information
    { 23,  694, "" }, // DSP Options
    { 24,  101, "" }, // Component Resource Usage
    { 25,  102, " (Core 1)" }, // Resource Usage
    { 26,  102, " (Core 2)" }, // Resource Usage
    { 27,  990, "" }, // Device Resource Usage
    { 28,  104, "" }, // Panel Password Information
    { 29,  106, "" }, // Control Parameters
    { 30,  109, "" }, // Control Button
    { 31,   97, "" }, // Object Image
    { 32,  207, "" }, // Drawing Elements
    { 33,  427, "" }, // 3rd Party Control Device Config
    { 34,  538, "" }, // Web Browser Component
    { 35,  571, "" }, // Document Information
    { 36,  648, "" }, // Panel Background
    { 37,   -1, "" }, // SuperUser
    { 38,  695, "" }, // Project Options : (Pembra Devices Only!)
    { 39,  717, "" }, // Project System Component
    { 40,  844, "" }, // FIR Filters
    { 41,  917, "" }, // Lua Driver
    { 42,  961, "" }, // Start Up Image
} };

bool KisPasswordProperty (int propertyNumber) noexcept
{
    return std::find (kPasswordProperties.begin(), kPasswordProperties.end(), propertyNumber) != kPasswordProperties.end();
}

namespace
{
    struct FixedItem
    {
        const char* text;
        int value;
    };

    void addItems (juce::StringArray& texts, juce::Array<int>& values, std::initializer_list<FixedItem> items)
    {
        for (const auto& item : items)
        {
            texts.add (item.text);
            values.add (item.value);
        }
    }

    /** "None" = 1, then "1" .. "count" with the values 2 .. count + 1. */
    void addNoneAndCounts (juce::StringArray& texts, juce::Array<int>& values, int count)
    {
        texts.add ("None");
        values.add (1);
        for (int i = 1; i <= count; ++i)
        {
            texts.add (juce::String (i));
            values.add (i + 1);
        }
    }

    void addNumbers (juce::StringArray& texts, juce::Array<int>& values, std::initializer_list<int> numbers)
    {
        for (int n : numbers)
        {
            texts.add (juce::String (n));
            values.add (n);
        }
    }
}

bool KgetFixedChoices (int propertyNumber, juce::StringArray& texts, juce::Array<int>& values)
{
    texts.clear();
    values.clear();

    switch (propertyNumber)
    {
        case 22:
            addNumbers (texts, values, { 7, 8, 9, 10, 12, 14, 15, 16, 20, 24, 32, 48, 72 });
            break;

        case 28:
            texts.add (KUtility::KgetLocalizedText (781));
            values.add (1);
            texts.add (KUtility::KgetLocalizedText (780));
            values.add (2);
            break;

        case 71:
            addNumbers (texts, values, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
            break;

        case 75:
            addNumbers (texts, values, { 8, 12, 16, 24, 32 });
            break;

        case 85:
            addItems (texts, values, { { "Text Label Button", 1 }, { "Image Button", 2 } });
            break;

        case 86:
            addItems (texts, values, { { "Vertical Slider", 2 }, { "Vertical Custom Slider", 9 },
                                       { "Horizontal Slider", 3 }, { "Horizontal Custom Slider", 10 },
                                       { "Compact Dial", 8 }, { "Text Dial", 4 }, { "Round Dial", 1 },
                                       { "Custom Round Dial", 11 }, { "Up/Down Dial", 5 },
                                       { "Up/Donn Dial with Scale", 6 }, { "Option Box", 7 },
                                       { "Radio Button", 12 } });
            break;

        case 87:
            addItems (texts, values, { { "Vertical Meter", 1 }, { "Horizontal Meter", 2 },
                                       { "Vertical Peak Meter", 3 }, { "Horizontal Peak Meter", 4 } });
            break;

        case 88:
            addItems (texts, values, { { "Push/Action Button", 1 }, { "Colour Push/Action Button", 2 },
                                       { "Round Colour Push/Action Button", 3 }, { "Image Push/Action Button", 7 },
                                       { "Custom Push/Action Button", 9 }, { "Toggle Button", 4 },
                                       { "Colour Toggle Button", 5 }, { "Round Colour Toggle Button", 6 },
                                       { "Image Toggle Button", 8 }, { "Custom Toggle Button", 10 },
                                       { "Round Colour Momentary ON/OFF Button", 11 },
                                       { "Image Momentary ON/OFF Button", 12 },
                                       { "Custom Momentary ON/OFF Button", 13 } });
            break;

        case 89:
            addItems (texts, values, { { "Horizontal line", 1 }, { "Horizontal with left arrow", 2 },
                                       { "Horizontal with right arrow", 3 }, { "Horizontal with arrows", 4 },
                                       { "Vertical line", 5 }, { "Vertical with up arrow", 6 },
                                       { "Vertical with down arrow", 7 }, { "Vertical with arrows", 8 },
                                       { "Upward line", 9 }, { "Upward with left arrow", 10 },
                                       { "Upward with right arrow", 11 }, { "Upward with arrows", 12 },
                                       { "Downward line", 13 }, { "Downward with left arrow", 14 },
                                       { "Downward with right arrow", 15 }, { "Downward with arrows", 16 } });
            break;

        case 96:
            addNoneAndCounts (texts, values, 8);
            break;

        case 97: case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 105: case 106:
        case 109: case 110: case 111: case 112:
        case 187: case 188: case 189: case 190: case 191: case 192: case 193: case 194: case 195: case 196:
        case 197: case 198:
            addNoneAndCounts (texts, values, 64);
            break;

        case 107: case 108:
            addNoneAndCounts (texts, values, 128);
            break;

        case 141:
            addItems (texts, values, { { "TCP/IP", 1 }, { "UDP/IP", 2 } });
            break;

        case 144: case 171:
            addItems (texts, values, { { "None", 1 }, { "1", 2 }, { "2", 3 }, { "3", 4 } });
            break;

        case 165: case 166: case 167:
            texts.add (KUtility::KgetLocalizedText (269));
            values.add (1);
            texts.add (KUtility::KgetLocalizedText (721));
            values.add (2);
            break;

        case 175:
            // 1200000 ms is twenty minutes: the item keeps its value, so that projects that
            // stored it still select it, and says what the value means.
            addItems (texts, values, { { "No timeout", -1 }, { "30 secs", 30000 }, { "1 min", 60000 },
                                       { "3 mins", 180000 }, { "5 mins", 300000 }, { "10 mins", 600000 },
                                       { "20 mins", 1200000 }, { "1 hour", 3600000 }, { "3 hours", 10800000 },
                                       { "6 hours", 21600000 }, { "12 hours", 43200000 },
                                       { "24 hours", 86400000 } });
            break;

        case 178:
            addItems (texts, values, { { "None", 1 }, { "Toggle Button", 2 }, { "Momentary ON/OFF Button", 6 },
                                       { "Action Button", 3 }, { "Slider", 4 }, { "Selection List", 5 } });
            break;

        case 179:
            addItems (texts, values, { { "Default", 99 }, { "1 hour", 1 }, { "4 hours", 4 }, { "8 hours", 8 },
                                       { "12 hours", 12 }, { "Never", -1 } });
            break;

        case 180:
            addItems (texts, values, { { "128 Taps", 1 }, { "256 Taps", 2 }, { "384 Taps", 3 }, { "512 Taps", 4 },
                                       { "640 Taps", 5 }, { "768 Taps", 6 }, { "1024 Taps", 7 },
                                       { "2048 Taps", 8 }, { "3072 Taps", 9 }, { "4096 Taps", 10 } });
            break;

        default:
            return false;
    }

    return true;
}

juce::String KgetLabelText (int propertyNumber)
{
    if (propertyNumber < 0 || propertyNumber >= kNumProperties)
        return {};

    const auto& kind = gPropertyKinds[(size_t) propertyNumber];
    return KUtility::KgetLocalizedText (kind.labelRow) + kind.labelSuffix;
}

juce::String KgetTooltipText (int propertyNumber)
{
    if (propertyNumber < 0 || propertyNumber >= kNumProperties)
        return {};

    const auto& kind = gPropertyKinds[(size_t) propertyNumber];
    if (kind.tooltipRow < 0)
        return {};

    return KUtility::KgetLocalizedShortText (kind.tooltipRow) + kind.tooltipSuffix;
}

juce::String KgetSectionTitle (int section)
{
    if (section < 0 || section >= kNumSections)
        return {};

    const auto& entry = gPropertySections[(size_t) section];
    if (entry.titleRow < 0)
        return kSuperUserTitle;

    return KUtility::KgetLocalizedText (entry.titleRow) + entry.titleSuffix;
}
}
