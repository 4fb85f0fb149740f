#include "tests/support/KEzdxfReader.h"

namespace KTest
{
    namespace
    {
        // The Debian package installs ezdxf for the system interpreter only, so a Python found
        // first on the PATH (a user's own) may not have it.
        const char* const ezdxfPython = "/usr/bin/python3";

        // Exit code 3: ezdxf is not installed; 1: the drawing is unreadable, said on the
        // standard output, which alone is read (ezdxf's own warnings go to the error output).
        const char* const ezdxfScript = R"(
import sys
try:
    import ezdxf
    from ezdxf import bbox
    from ezdxf.lldxf.encoding import decode_dxf_unicode
except ImportError:
    sys.exit(3)
try:
    doc = ezdxf.readfile(sys.argv[1])
except Exception as error:
    print("load failed:", error)
    sys.exit(1)
auditor = doc.audit()
if auditor.has_errors:
    for error in auditor.errors:
        print("audit:", error.message)
    sys.exit(1)
def colour(entity):
    value = entity.dxf.get("true_color")
    return "-" if value is None else str(value)
def whole(value):
    return str(int(round(value)))
for entity in doc.modelspace():
    kind = entity.dxftype()
    line = [kind, colour(entity)]
    if kind == "HATCH":
        box = bbox.extents([entity])
        line += [whole(box.extmin.x) + "," + whole(box.extmin.y), whole(box.extmax.x) + "," + whole(box.extmax.y)]
    elif kind == "MTEXT":
        point = entity.dxf.insert
        line += [whole(point.x) + "," + whole(point.y), decode_dxf_unicode(entity.plain_text())]
    print(" ".join(line))
)";
    }

    KEzdxfResult KreadWithEzdxf (const juce::String& entities, juce::StringArray& description, juce::String& diagnostics)
    {
        description.clear();
        diagnostics.clear();

        // The system's temporary folder, never the user's home; removed when this returns.
        juce::TemporaryFile file (".dxf");
        const juce::String drawing = juce::String ("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES")
                                     + entities + "\n0\nENDSEC\n0\nEOF\n";
        if (! file.getFile().replaceWithText (drawing, false, false, "\n"))
        {
            diagnostics = "cannot write " + file.getFile().getFullPathName();
            return KEzdxfResult::unreadable;
        }

        return KreadDrawingWithEzdxf (file.getFile(), description, diagnostics);
    }

    KEzdxfResult KreadDrawingWithEzdxf (const juce::File& drawing, juce::StringArray& description, juce::String& diagnostics)
    {
        description.clear();
        diagnostics.clear();

        const juce::File python (ezdxfPython);
        if (! python.existsAsFile())
            return KEzdxfResult::unavailable;

        juce::ChildProcess process;
        if (! process.start (juce::StringArray { python.getFullPathName(), "-c", ezdxfScript, drawing.getFullPathName() },
                             juce::ChildProcess::wantStdOut))
            return KEzdxfResult::unavailable;

        const auto output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (20000))
        {
            process.kill();
            diagnostics = "ezdxf did not finish";
            return KEzdxfResult::unreadable;
        }

        const auto exitCode = process.getExitCode();
        if (exitCode == 3)
            return KEzdxfResult::unavailable;

        if (exitCode != 0)
        {
            diagnostics = output;
            return KEzdxfResult::unreadable;
        }

        description.addLines (output.trimEnd());
        return KEzdxfResult::read;
    }
}
