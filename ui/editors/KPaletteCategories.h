#pragma once

#include <juce_core/juce_core.h>

/** One row of the palette's category table: the text a definition stores as CAT1 or CAT2,
    the interface text row its branch shows and the branch's sort order. */
struct KPaletteCategory
{
    const char* key;
    int textRow;
    int order;
};

inline constexpr int kNumPaletteCategories = 54;

/** The category table, in lookup order: the maker's own product families first (rows 0-7),
    then the device types, DSP module groups, controls, control-logic groups and the rest. */
extern const KPaletteCategory gPaletteCategories[kNumPaletteCategories];

/** Order of a category that matches no row. */
inline constexpr int kUnknownCategoryOrder = 900;

/** The edition-1 branding category: in that edition its entries move one level up. */
inline constexpr const char* kEditionOneBrandCategory = "PEMBRA";

/** A category as the palette shows it, in the interface language of the lookup. */
struct KPaletteCategoryLookup
{
    juce::String text;
    int order = kUnknownCategoryOrder;
};

/** Looks both categories up in one walk over the rows in table order, which stops once both
    have a row; a later row with the same key replaces an earlier one, so a key listed twice
    depends on where the other category's row lies. A category without a row keeps its own
    text and order 900. */
void KlookUpPaletteCategories (const juce::String& first, const juce::String& second,
                               KPaletteCategoryLookup& firstResult, KPaletteCategoryLookup& secondResult);
