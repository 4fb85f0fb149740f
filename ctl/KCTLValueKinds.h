#pragma once

#include "ctl/KCTLValues.h"

#include <vector>

/** The three value kinds as the per-channel blocks of one kind (stores, feedbacks) hold them:
    how a value is taken from the value table, compared with the remembered one, emitted,
    reported and set from a parameter text. A kind is a small traits type, so that the logic,
    numeric and byte-stream variants of a block share one body. Pure functions; any thread. */
namespace KCTLValueKind
{
    /** Logic values, remembered as a truth value. */
    struct KLogic
    {
        using Value = bool;

        /** The truth conversion; every value converts. */
        static bool KtakeInput (const juce::var& input, Value& value)
        {
            value = KCTLValue::KtoLogic (input);
            return true;
        }

        /** A stored current value read as a truth value. */
        static Value KfromStored (const juce::var& stored) { return KCTLValue::KtoLogic (stored); }

        /** A stored current value that counts as true only when it reads as the integer 1. */
        static Value KfromStoredInteger (const juce::var& stored) { return (int) stored == 1; }

        /** A parameter text: true when its leading decimal integer is 1 (" 01" is, "true" is not). */
        static Value KparseText (const juce::String& text) { return KCTLValue::KparseInteger (text) == 1; }

        static bool Kdiffers (const Value& a, const Value& b) { return a != b; }
        /** Takes a list element, a proxy in a list of truth values. */
        template <typename Target>
        static void Kassign (Target&& target, const Value& value) { target = value; }
        static juce::var KtoVar (const Value& value) { return value; }
        static juce::String Ktext (const Value& value) { return KCTLValue::KlogicText (value); }
        static Value Kzero() { return false; }
    };

    /** Numeric values, remembered as a double. */
    struct KNumber
    {
        using Value = double;

        static bool KtakeInput (const juce::var& input, Value& value)
        {
            value = KCTLValue::KtoNumber (input);
            return true;
        }

        static Value KfromStored (const juce::var& stored) { return KCTLValue::KtoNumber (stored); }
        static Value KfromStoredInteger (const juce::var& stored) { return KfromStored (stored); }
        static Value KparseText (const juce::String& text) { return KCTLValue::KparseNumber (text); }

        /** A NaN differs from everything, itself included, so that it is passed on every time. */
        static bool Kdiffers (const Value& a, const Value& b) { return ! (a == b); }
        template <typename Target>
        static void Kassign (Target&& target, const Value& value) { target = value; }
        static juce::var KtoVar (const Value& value) { return value; }
        static juce::String Ktext (const Value& value) { return KCTLValue::KnumberText (value); }
        static Value Kzero() { return 0.0; }
    };

    /** Byte streams, remembered as an owned copy of the bytes. */
    struct KBytes
    {
        using Value = juce::MemoryBlock;

        /** False for a value that holds no byte stream; such an input is not taken. */
        static bool KtakeInput (const juce::var& input, Value& value) { return KCTLValue::KtoBytes (input, value); }

        /** A stored value that is no byte stream gives the empty stream. */
        static Value KfromStored (const juce::var& stored)
        {
            Value value;
            KCTLValue::KtoBytes (stored, value);
            return value;
        }

        static Value KfromStoredInteger (const juce::var& stored) { return KfromStored (stored); }
        static Value KparseText (const juce::String& text) { return KCTLValue::KparseBytes (text); }

        /** By length and bytes (KUtility::KsameBytes). */
        static bool Kdiffers (const Value& a, const Value& b) { return ! KUtility::KsameBytes (a, b); }

        /** A copy of the bytes (KUtility::KcopyBytes). */
        static void Kassign (Value& target, const Value& value) { KUtility::KcopyBytes (target, value); }

        /** A new stream with its own copy of the bytes. */
        static juce::var KtoVar (const Value& value) { return juce::var (value); }
        static juce::String Ktext (const Value& value) { return KCTLValue::KbytesText (value); }
        static Value Kzero() { return {}; }
    };

    /** One value of a kind per channel. */
    template <typename Kind>
    using KChannelValues = std::vector<typename Kind::Value>;

    /** The value of a channel; the kind's zero for a channel the list does not hold. */
    template <typename Kind>
    typename Kind::Value KvalueAt (const KChannelValues<Kind>& values, int channel)
    {
        return juce::isPositiveAndBelow (channel, (int) values.size()) ? typename Kind::Value (values[(size_t) channel]) : Kind::Kzero();
    }

    /** Sets the value of a channel from a parameter text; nothing for a channel the list does
        not hold. */
    template <typename Kind>
    void KsetFromText (KChannelValues<Kind>& values, int channel, const juce::String& text)
    {
        if (juce::isPositiveAndBelow (channel, (int) values.size()))
            values[(size_t) channel] = Kind::KparseText (text);
    }

    /** Empties the list and gives its storage back. */
    template <typename Kind>
    void Kfree (KChannelValues<Kind>& values)
    {
        KChannelValues<Kind>().swap (values);
    }
}
