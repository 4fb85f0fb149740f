/*
 * Every image is written and read back before the first byte is compared, so a refused transfer of
 * a later image is reported ahead of a mismatch in an earlier one.
 */
#include "proxies/KPembraFirmwareUpload.h"

#include "services/KPembraService.h"

namespace KPembraFirmwareUpload
{
    juce::String KuploadAndVerify (KPembraDeviceID& record, const std::vector<KPembraFirmwareImage>& images,
                                   const juce::String& loadErrorText)
    {
        auto& service = KPembraService::KgetInstance();
        std::vector<std::vector<juce::uint8>> readBacks (images.size());
        for (size_t n = 0; n < images.size(); ++n)
        {
            const auto& image = images[n];
            readBacks[n].assign (image.size, 0);
            // A refused write skips its own read-back, and either refusal ends the run, so the
            // images after it are not sent.
            if (! service.KloadDeviceFile (&record, image.path, image.data, (int) image.size)
                || ! service.KreadDeviceFile (&record, image.path, readBacks[n].data(), (int) image.size))
                return loadErrorText;
        }

        for (size_t n = 0; n < images.size(); ++n)
        {
            const auto& image = images[n];
            // The first differing byte ends the comparison, so later differences stay unreported.
            for (juce::uint32 i = 0; i < image.size; ++i)
                if (image.data[i] != readBacks[n][i])
                    return image.mismatchText + juce::String (i) + " value:" + juce::String (image.data[i]) + " device value:"
                         + juce::String (readBacks[n][i]);
        }
        return {};
    }
}
