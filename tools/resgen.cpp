// Turns the folder of shipped resource files into the C++ source of the resource table.
//
// usage: console_resgen <output.cpp> <file or folder> [...]
//
// Folders are walked recursively; their sub-folders only organise the files, a resource is
// named after its file name alone (every '-' and '.' becomes '_'). Files and folders whose
// name begins with a full stop are skipped. Each resource becomes an 8-byte aligned array of
// its bytes plus one zero byte, and the table lists hash, size and data sorted by hash.
//
// The lookup compares hashes only, so two files that give one name or one hash would make
// one of them unreachable without a word: the build stops instead, naming both files. It
// also stops on an empty file and on a name with characters other than letters, digits and
// underscores, which no caller could look up reliably.

#include "foundation/KResourceTable.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Resource
{
    std::string name;
    std::uint32_t hash = 0;
    fs::path path;
    std::string bytes;
};

bool fail (const fs::path& path, const std::string& why)
{
    std::cerr << path.string() << ": error: " << why << "\n";
    return false;
}

std::string resourceNameOf (const fs::path& path)
{
    auto name = path.filename().string();
    std::replace (name.begin(), name.end(), '-', '_');
    std::replace (name.begin(), name.end(), '.', '_');
    return name;
}

bool isValidName (const std::string& name)
{
    return ! name.empty() && std::all_of (name.begin(), name.end(), [] (char c)
                                          { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                                                   || (c >= '0' && c <= '9') || c == '_'; });
}

bool isHidden (const fs::path& path)
{
    const auto name = path.filename().string();
    return ! name.empty() && name[0] == '.';
}

bool readResource (const fs::path& path, std::vector<Resource>& resources)
{
    Resource resource;
    resource.path = path;
    resource.name = resourceNameOf (path);

    if (! isValidName (resource.name))
        return fail (path, "resource name '" + resource.name + "' may hold only letters, digits and underscores");

    std::ifstream in (path, std::ios::binary);
    if (! in)
        return fail (path, "cannot open");

    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return fail (path, "cannot read");
    resource.bytes = content.str();

    if (resource.bytes.empty())
        return fail (path, "empty file; a resource is never empty");

    if (resource.bytes.size() > (size_t) std::numeric_limits<std::int32_t>::max())
        return fail (path, "too large for a 32-bit resource size");

    resource.hash = KUtility::kgetResourceNameHash (resource.name.c_str());
    resources.push_back (std::move (resource));
    return true;
}

bool collect (const fs::path& input, std::vector<Resource>& resources)
{
    std::error_code error;

    if (fs::is_regular_file (input, error))
        return readResource (input, resources);

    if (! fs::is_directory (input, error))
        return fail (input, "no such file or folder");

    // Sorted walk, so that the output does not depend on the order the file system lists.
    std::vector<fs::path> children;
    for (const auto& entry : fs::directory_iterator (input, error))
        if (! isHidden (entry.path()))
            children.push_back (entry.path());

    if (error)
        return fail (input, "cannot list: " + error.message());

    std::sort (children.begin(), children.end());

    for (const auto& child : children)
        if (! collect (child, resources))
            return false;

    return true;
}

bool checkUnique (std::vector<Resource>& resources)
{
    std::stable_sort (resources.begin(), resources.end(), [] (const Resource& a, const Resource& b)
                      { return a.hash < b.hash; });

    for (size_t i = 1; i < resources.size(); ++i)
    {
        const auto& a = resources[i - 1];
        const auto& b = resources[i];

        if (a.hash != b.hash)
            continue;

        if (a.name == b.name)
            return fail (b.path, "gives the resource name '" + b.name + "' that " + a.path.string() + " gives too");

        return fail (b.path, "resource name '" + b.name + "' has the name hash " + std::to_string (b.hash) + " of '"
                                 + a.name + "' (" + a.path.string() + "); rename one of them");
    }
    return true;
}

// Printable ASCII stays as it is; every other byte becomes a three-digit octal escape,
// which can never run into the following character.
void writeLiteralLines (std::ostream& out, const std::string& bytes)
{
    constexpr size_t bytesPerLine = 64;

    for (size_t start = 0; start < bytes.size(); start += bytesPerLine)
    {
        std::string line = "    \"";
        const auto end = std::min (bytes.size(), start + bytesPerLine);

        for (size_t i = start; i < end; ++i)
        {
            const auto c = static_cast<unsigned char> (bytes[i]);
            if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?')
            {
                line += static_cast<char> (c);
            }
            else
            {
                char escape[8];
                std::snprintf (escape, sizeof escape, "\\%03o", c);
                line += escape;
            }
        }
        out << line << "\"\n";
    }
}

std::string generate (const std::vector<Resource>& resources)
{
    std::ostringstream source;
    source << "// Generated by console_resgen from resources/embedded. Do not edit.\n\n"
           << "#include \"foundation/KResourceTable.h\"\n\n"
           << "namespace\n{\n";

    for (size_t i = 0; i < resources.size(); ++i)
    {
        const auto& r = resources[i];
        // The string literal supplies the trailing zero byte, which the size does not count.
        source << "// " << r.name << "\n"
               << "alignas (8) const unsigned char kData" << i << "[" << r.bytes.size() + 1 << "] =\n";
        writeLiteralLines (source, r.bytes);
        source << ";\n\n";
    }

    source << "} // namespace\n\n"
           << "const KResourceEntry kResourceTable[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i)
        source << "    { " << resources[i].hash << "u, " << resources[i].bytes.size() << ", kData" << i << " }, // "
               << resources[i].name << "\n";
    source << "};\n\n"
           << "const int kNumResources = " << resources.size() << ";\n";

    return source.str();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: console_resgen <output.cpp> <file or folder> [...]\n";
        return 2;
    }

    std::vector<Resource> resources;
    for (int i = 2; i < argc; ++i)
        if (! collect (argv[i], resources))
            return 1;

    if (resources.empty())
    {
        std::cerr << "console_resgen: error: no resource files found\n";
        return 1;
    }

    if (! checkUnique (resources))
        return 1;

    const auto source = generate (resources);

    // Write only when the content changed, so that an unchanged folder rebuilds nothing.
    const std::string output = argv[1];
    {
        std::ifstream existing (output, std::ios::binary);
        std::ostringstream current;
        current << existing.rdbuf();
        if (existing && current.str() == source)
            return 0;
    }

    std::ofstream out (output, std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (! out)
    {
        std::cerr << output << ": error: cannot write\n";
        return 1;
    }
    return 0;
}
