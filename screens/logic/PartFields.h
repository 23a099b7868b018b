#pragma once

// The values of the component message screen, as the user sees them, and their
// way to and from one row of the component messages.

#include <QString>
#include <QVariantList>

#include <array>

namespace vlq {

struct PartRow;

// Index of each colour swatch (Label4) of the screen.
enum ColorSlot { kDisc1 = 0, kDisc2 = 1, kMessageText = 2, kMessageBack = 3, kScreenBack = 4 };

// The colour every swatch shows before a row fills it.
inline constexpr long long kSwatchDesignColor = 8454143;

struct PartFields
{
    QString reading;  // Text3
    QString title;    // Text2
    QString sizeMin;  // Text6
    QString sizeMax;  // Text7
    QString interval; // Text4
    QString time;     // Text5
    std::array<long long, 5> colors{kSwatchDesignColor, kSwatchDesignColor, kSwatchDesignColor,
                                    kSwatchDesignColor, kSwatchDesignColor};
    std::array<QString, 20> items;   // Text1(i)
    std::array<bool, 20> pictures{}; // Check1(i)
    std::array<QString, 20> widths;  // ITEM_WIDTH(i), twips as text
    std::array<QString, 20> heights; // ITEM_HEIGHT(i)
    int discKind = 0;                // Option4: 渦, 円, 光
    int spiralGradation = 0;         // Option2: なし, 弛緩, 緊張
    int messageGradation = 0;        // Option3: なし, 渦と同じ, 渦と逆
    QString speed;                   // Text8
    QString sound;                   // Text9
    QString soundInterval;           // Text10
};

// A default PartFields is the form as the load clears it; the swatches keep
// their designed colour until a row fills them.

// The form filled from a stored row.
PartFields fieldsFromRow(const PartRow &row);

// Items in stored order: the non-empty fields moved to the front with their
// flag and size; the positions left over are empty.
struct PackedItems
{
    std::array<QString, 20> texts;
    std::array<QString, 20> flags;
    std::array<QString, 20> widths;
    std::array<QString, 20> heights;
};
PackedItems packItems(const PartFields &fields);

// The values of a row in the order of the full column list, items packed.
QVariantList storedValues(const PartFields &fields);

} // namespace vlq
