// Which translation files of a data-file package an installation fetches: for an update, the
// languages whose strings the catalogue has made newer than the installed copies hold, each
// mapped onto the package's own translation table; for a new install, the whole table.
//
// Rules: languages are compared by their match levels (0 other language, 1 same language other
// region, 2 one side without region, 3 the same). A non-empty filter keeps only languages that
// match one of its entries above level 1. The answer lists languages of the translation table,
// each once, in the order they were chosen.
#pragma once

#include <QString>
#include <vector>

#include "gallery/tasks/gallery_data_catalogue.h"

std::vector<QString> ChooseGalleryTranslationLanguages(const CGalleryDataPackage& package,
                                                       const std::vector<QString>& filter);
