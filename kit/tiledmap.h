// Maps made in the Tiled editor: TMX (.tmx) and JSON (.tmj, .json) files as
// it saves them, with embedded or external tilesets (.tsx, .tsj).
#pragma once

#include "mapsource.h"

#include <filesystem>
#include <functional>
#include <string>

enum class TiledFormat { json, tmx };

// Returns the text of the external tileset a map names by `source` (as
// written in the map); throws BuildError when it cannot.
using TiledTilesetLoader = std::function<std::string(const std::string& source)>;

// A map source from its text. Without a loader, a map that names an external
// tileset is refused. Throws BuildError naming `where` (and the layer).
MapSource readtiledmap(const std::string& text, const std::string& where, TiledFormat format,
                       const TiledTilesetLoader& load);

// True for the file names that are Tiled maps: .tmx, .tmj, .json.
bool istiledmapfile(const std::filesystem::path& file);

// Reads the map file; its external tilesets are found beside it and must lie
// inside `root` (the game's source directory).
MapSource readtiledmapfile(const std::filesystem::path& file, const std::filesystem::path& root);
