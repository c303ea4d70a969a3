// Reading a whole input: mapped when it is a regular file, read to its end otherwise.
#include "table/input_text.h"

#include <fstream>
#include <iterator>

#include "catalog/file_mapping.h"

namespace {

bool readStream(std::FILE* in, std::string& bytes) {
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
    return !std::ferror(in);
}

}  // namespace

std::optional<InputText> readInputStream(std::FILE* in, std::string& reason) {
    InputText input;
    input.name = "<stdin>";
    if (!readStream(in, input.owned)) {
        reason = "cannot read standard input";
        return std::nullopt;
    }
    return input;
}

std::optional<InputText> readInputFile(const std::filesystem::path& path, std::string name, std::string& reason) {
    InputText input;
    input.name = std::move(name);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        reason = "cannot read " + input.name + ": it is a folder";
        return std::nullopt;
    }
    if (std::filesystem::is_regular_file(path, error)) {
        if (std::optional<BlobBytes> mapped = mapFileReadOnly(path)) {
            input.mapped = std::string_view(reinterpret_cast<const char*>(mapped->data), mapped->size);
            input.isMapped = true;
            return input;
        }
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = "cannot read " + input.name;
        return std::nullopt;
    }
    input.owned.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        reason = "cannot read " + input.name;
        return std::nullopt;
    }
    return input;
}

std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}
