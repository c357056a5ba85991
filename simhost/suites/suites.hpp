#pragma once

#include "hostapi/sp_suites.h"

namespace simhost {

class SuiteRegistry;

// The SP Basic Suite handed to the plug-in in every message.
const SPBasicSuite* basicSuite();

// Each adapter adds the suites of its hostapi header to the registry.
void registerSpSuites(SuiteRegistry& registry);  // sp_suites.h: SP Blocks, SP Access
void registerServiceSuites(
    SuiteRegistry& registry);  // ai_services.h: MdMemory, Real Math, User, Random, Menu, Filter
void registerDocumentSuites(
    SuiteRegistry& registry);  // ai_document.h: art, document, views, undo, shapes, paths, patterns, symbols
void registerStyleSuites(SuiteRegistry& registry);  // ai_style.h: dictionary, blend style, art style, parser
void registerAdmSuites(SuiteRegistry& registry);    // adm_suites.h: the dialog toolkit

}  // namespace simhost
