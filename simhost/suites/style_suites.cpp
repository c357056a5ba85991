// The style suites: dictionaries, blend styles, art styles and the art style parser. Every operation
// journals itself, honours fault injection, and checks each handle it is given.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>

#include "core/ledger.hpp"
#include "core/random_source.hpp"
#include "core/run_record.hpp"
#include "core/suite_registry.hpp"
#include "document/document.hpp"
#include "document_calls.hpp"
#include "suite_call.hpp"
#include "suites.hpp"

namespace simhost {

namespace {

// ----- AI Blend Style Suite (held, never called) -----

const AIBlendStyleSuite kBlendStyle = {nullptr};

// ----- AI Dictionary Suite -----
// The plug-in's references are counted in the ledger under "dictionary"; a paint field's reference is
// the host's own and is not.

bool dictionaryHeld(const std::string& op, AIDictionaryRef dictionary) {
    // The ledger check comes first and short-circuits, so the document is searched only for a
    // reference the plug-in holds.
    return suiteContext().ledger.check("dictionary", dictionary, op) &&
           doc().dictionary(idOf(dictionary)) != nullptr;
}

ASErr HOSTAPI CreateDictionary(AIDictionaryRef* dictionary) {
    const std::string op = "AIDictionarySuite.CreateDictionary";
    if (ASErr fault = recordCall(op))
        return fault;
    if (dictionary == nullptr)
        return nullOut(op);
    *dictionary = handleOf<AIDictionaryRef>(doc().newDictionary());
    // The new reference is counted in the ledger as held by the plug-in until ReleaseDictionary.
    suiteContext().ledger.take("dictionary", *dictionary);
    return kNoErr;
}

AIDictKey HOSTAPI Key(const char* keyString) {
    recordCall("AIDictionarySuite.Key", journalText(keyString));
    if (keyString == nullptr) {
        refuseArgument("AIDictionarySuite.Key", "null key text");
        // A null key text yields a null key, which setEntry later refuses as stale.
        return nullptr;
    }
    return handleOf<AIDictKey>(doc().key(keyString));
}

ASErr setEntry(const std::string& op, AIDictionaryRef dictionary, AIDictKey key, std::variant<int32_t, float> v) {
    if (!dictionaryHeld(op, dictionary))
        return kBadParameterErr;
    // The key must be one the document has issued, so a null key or one from another run is
    // reported as stale.
    if (key == nullptr || doc().keyText(idOf(key)) == nullptr)
        return staleHandle(op, "key", key);
    // Writing to an existing key replaces its value, whichever of the two types it held.
    doc().dictionary(idOf(dictionary))->entries[idOf(key)] = v;
    return kNoErr;
}

std::string keyName(AIDictKey key) {
    const std::string* t = key ? doc().keyText(idOf(key)) : nullptr;
    // A known key is journaled as its quoted text, such as "\"mode\"", and any other as the
    // handle's own journal text.
    return t ? "\"" + *t + "\"" : journalText(key);
}

ASErr HOSTAPI SetIntegerEntry(AIDictionaryRef dictionary, AIDictKey key, int32_t value) {
    const std::string op = "AIDictionarySuite.SetIntegerEntry";
    if (ASErr fault = recordCall(op, journalArgs(journalText(dictionary), keyName(key), std::to_string(value))))
        return fault;
    return setEntry(op, dictionary, key, value);
}

ASErr HOSTAPI SetRealEntry(AIDictionaryRef dictionary, AIDictKey key, AIReal value) {
    const std::string op = "AIDictionarySuite.SetRealEntry";
    if (ASErr fault = recordCall(op, journalArgs(journalText(dictionary), keyName(key), journalText(value))))
        return fault;
    return setEntry(op, dictionary, key, value);
}

int32_t HOSTAPI ReleaseDictionary(AIDictionaryRef dictionary) {
    const std::string op = "AIDictionarySuite.ReleaseDictionary";
    recordCall(op, journalText(dictionary));
    // A reference the plug-in does not hold returns 0 without touching the document.
    if (!dictionaryHeld(op, dictionary))
        return 0;
    // The ledger entry is given back before the document drops the reference; the document's
    // result is returned as the call's result.
    suiteContext().ledger.give("dictionary", dictionary);
    return doc().releaseDictionary(idOf(dictionary));
}

const AIDictionarySuite kDictionary = {CreateDictionary, Key, SetIntegerEntry, SetRealEntry, ReleaseDictionary};

// ----- AI Art Style Suite -----

ASErr HOSTAPI AddNamedStyle(AIArtStyleHandle style, const char* name, AIBoolean uniquify,
                            AIArtStyleHandle* named) {
    const std::string op = "AIArtStyleSuite.AddNamedStyle";
    if (ASErr fault = recordCall(op, journalArgs(journalText(style), journalText(name), std::to_string(uniquify))))
        return fault;
    // The style handle is checked before the name and output, so a stale style is reported even
    // when other arguments are also bad.
    if (doc().style(idOf(style)) == nullptr)
        return staleHandle(op, "art style", style);
    if (name == nullptr || *name == '\0')
        return refuseArgument(op, "a named style needs a name");
    if (named == nullptr)
        return nullOut(op);
    auto id = doc().addNamedStyle(idOf(style), name, uniquify != 0);
    if (!id)
        return kBadParameterErr;  // the name is taken and the caller asked for it exactly
    *named = handleOf<AIArtStyleHandle>(*id);
    return kNoErr;
}

ASErr HOSTAPI SetArtStyle(AIArtHandle art, AIArtStyleHandle style) {
    const std::string op = "AIArtStyleSuite.SetArtStyle";
    if (ASErr fault = recordCall(op, journalArgs(journalText(art), journalText(style))))
        return fault;
    Art* a = doc().art(idOf(art));
    if (a == nullptr)
        return staleHandle(op, "art", art);
    if (doc().style(idOf(style)) == nullptr)
        return staleHandle(op, "art style", style);
    // Only the art's style id changes; the style must already exist in the document.
    a->artStyle = idOf(style);
    return kNoErr;
}

ASErr HOSTAPI WithdrawNamedStyle(AIArtStyleHandle named, AIArtStyleHandle* unnamed) {
    const std::string op = "AIArtStyleSuite.WithdrawNamedStyle";
    if (ASErr fault = recordCall(op, journalText(named)))
        return fault;
    const ArtStyle* s = doc().style(idOf(named));
    if (s == nullptr)
        return staleHandle(op, "art style", named);
    // Only a style in the list of named styles can be withdrawn.
    if (!s->listed)
        return refuseArgument(op, "art style " + journalText(named) + " is not in the list of named styles");
    doc().withdrawNamedStyle(idOf(named));
    // The unnamed output is optional and receives the same handle that was passed in.
    if (unnamed != nullptr)
        *unnamed = named;
    return kNoErr;
}

const AIArtStyleSuite kArtStyle = {AddNamedStyle, SetArtStyle, WithdrawNamedStyle};

// ----- AI Art Style Parser Suite -----
// Parsers are held in the ledger as "parser" until disposed; a new paint field is held as "paint field"
// until a parser takes it (or it is deleted).

bool parserValid(const std::string& op, AIStyleParser parser) {
    // Parsers are checked against the document only, unlike dictionaries, which must also be held
    // in the ledger.
    if (doc().hasParser(idOf(parser)))
        return true;
    staleHandle(op, "parser", parser);
    return false;
}

ParserField* fieldOf(const std::string& op, AIParserPaintField field) {
    ParserField* f = doc().parserField(idOf(field));
    // A missing field is reported here, so callers only return kBadParameterErr on a null result.
    if (f == nullptr)
        staleHandle(op, "paint field", field);
    return f;
}

ASErr HOSTAPI NewParser(AIStyleParser* parser) {
    const std::string op = "AIArtStyleParserSuite.NewParser";
    if (ASErr fault = recordCall(op))
        return fault;
    if (parser == nullptr)
        return nullOut(op);
    *parser = handleOf<AIStyleParser>(doc().newParser());
    // The parser stays held in the ledger until DisposeParser gives it back.
    suiteContext().ledger.take("parser", *parser);
    return kNoErr;
}

ASErr HOSTAPI DisposeParser(AIStyleParser parser) {
    const std::string op = "AIArtStyleParserSuite.DisposeParser";
    if (ASErr fault = recordCall(op, journalText(parser)))
        return fault;
    if (!parserValid(op, parser))
        return kBadParameterErr;
    // The document drops the parser before the ledger entry is given back.
    doc().disposeParser(idOf(parser));
    suiteContext().ledger.give("parser", parser);
    return kNoErr;
}

ASErr HOSTAPI PrepareParser(AIStyleParser parser) {
    const std::string op = "AIArtStyleParserSuite.PrepareParser";
    if (ASErr fault = recordCall(op, journalText(parser)))
        return fault;
    if (!parserValid(op, parser))
        return kBadParameterErr;
    doc().prepareParser(idOf(parser));
    return kNoErr;
}

ASErr newField(const std::string& op, PaintField paint, AIParserPaintField* paintField) {
    if (paintField == nullptr)
        return nullOut(op);
    *paintField = handleOf<AIParserPaintField>(doc().newParserField(std::move(paint)));
    // The new field is held by the plug-in until InsertNthPaintField hands it to a parser.
    suiteContext().ledger.take("paint field", *paintField);
    return kNoErr;
}

ASErr HOSTAPI NewStrokePaintField(const AIStrokeStyle* stroke, const AIArtStylePaintData* paintData,
                                  AIParserPaintField* paintField) {
    const std::string op = "AIArtStyleParserSuite.NewStrokePaintField";
    if (ASErr fault = recordCall(op, journalArgs(journalText(stroke), journalText(paintData))))
        return fault;
    if (stroke == nullptr)
        return refuseArgument(op, "null stroke style");
    // The colour is checked before any field is made, so a bad colour creates nothing.
    if (ASErr bad = checkColor(op, stroke->color))
        return bad;
    PaintField paint;
    paint.kind = PaintField::Kind::Stroke;
    paint.stroke = *stroke;
    // The paint data is journaled but not kept in the field.
    return newField(op, paint, paintField);
}

ASErr HOSTAPI NewFillPaintField(const AIColor* color, AIBoolean overprint, const AIArtStylePaintData* paintData,
                                AIParserPaintField* paintField) {
    const std::string op = "AIArtStyleParserSuite.NewFillPaintField";
    if (ASErr fault =
            recordCall(op, journalArgs(journalText(color), std::to_string(overprint), journalText(paintData))))
        return fault;
    if (color == nullptr)
        return refuseArgument(op, "null colour");
    if (ASErr bad = checkColor(op, *color))
        return bad;
    PaintField paint;
    // Only colour and overprint are set here; the paint data is journaled and then dropped.
    paint.color = *color;
    paint.overprint = overprint != 0;
    return newField(op, paint, paintField);
}

ASErr HOSTAPI SetPaintFieldBlendDictionary(AIParserPaintField paintField, AIDictionaryRef dictionary) {
    const std::string op = "AIArtStyleParserSuite.SetPaintFieldBlendDictionary";
    if (ASErr fault = recordCall(op, journalArgs(journalText(paintField), journalText(dictionary))))
        return fault;
    ParserField* f = fieldOf(op, paintField);
    if (f == nullptr)
        return kBadParameterErr;
    if (!dictionaryHeld(op, dictionary))
        return kBadParameterErr;
    // Zero stands for no blend dictionary yet.
    ObjectId previous = f->dictionary;
    // The new dictionary is retained before the old one is released, so giving the same dictionary
    // twice keeps its count instead of dropping it to zero first.
    doc().retainDictionary(idOf(dictionary));
    f->dictionary = idOf(dictionary);
    if (previous != 0)
        doc().releaseDictionary(previous);
    return kNoErr;
}

ASErr HOSTAPI InsertNthPaintField(AIStyleParser parser, int32_t n, AIParserPaintField paintField) {
    const std::string op = "AIArtStyleParserSuite.InsertNthPaintField";
    if (ASErr fault = recordCall(op, journalArgs(journalText(parser), std::to_string(n), journalText(paintField))))
        return fault;
    if (!parserValid(op, parser))
        return kBadParameterErr;
    ParserField* f = fieldOf(op, paintField);
    if (f == nullptr)
        return kBadParameterErr;
    // A field can sit in only one parser at a time.
    if (f->parser != 0)
        return refuseArgument(op, "paint field " + journalText(paintField) + " is already in a parser");
    auto& list = doc().parserFields(idOf(parser));
    // Valid positions run from -1 to the list size; with two fields, 0 to 2 or -1 are accepted and
    // 3 is refused.
    if (n < -1 || n > static_cast<int32_t>(list.size()))
        return kBadParameterErr;
    // -1 and the list size both append at the end.
    list.insert(n == -1 ? list.end() : list.begin() + n, f->id);
    f->parser = idOf(parser);
    // The parser now owns the field, so the plug-in's ledger entry is given back.
    suiteContext().ledger.give("paint field", paintField);
    return kNoErr;
}

ASErr HOSTAPI GetNthPaintField(AIStyleParser parser, int32_t n, AIParserPaintField* paintField) {
    const std::string op = "AIArtStyleParserSuite.GetNthPaintField";
    if (ASErr fault = recordCall(op, journalArgs(journalText(parser), std::to_string(n))))
        return fault;
    if (!parserValid(op, parser))
        return kBadParameterErr;
    if (paintField == nullptr)
        return nullOut(op);
    auto& list = doc().parserFields(idOf(parser));
    // An out-of-range index also clears the output, so the caller never keeps a stale handle.
    if (n < 0 || static_cast<std::size_t>(n) >= list.size()) {
        *paintField = nullptr;
        return kBadParameterErr;
    }
    *paintField = handleOf<AIParserPaintField>(list[static_cast<std::size_t>(n)]);
    return kNoErr;
}

ASErr HOSTAPI RemovePaintField(AIStyleParser parser, AIParserPaintField paintField, AIBoolean deleteIt) {
    const std::string op = "AIArtStyleParserSuite.RemovePaintField";
    if (ASErr fault =
            recordCall(op, journalArgs(journalText(parser), journalText(paintField), std::to_string(deleteIt))))
        return fault;
    if (!parserValid(op, parser))
        return kBadParameterErr;
    ParserField* f = fieldOf(op, paintField);
    if (f == nullptr)
        return kBadParameterErr;
    if (f->parser != idOf(parser))
        return refuseArgument(
            op, "paint field " + journalText(paintField) + " is not in parser " + journalText(parser));
    // The field is removed from the parser's list before it is deleted or detached.
    std::erase(doc().parserFields(idOf(parser)), f->id);
    if (deleteIt) {
        // A deleted field needs no ledger entry, since inserting it already gave its entry back.
        doc().deleteParserField(f->id);
    } else {
        // A detached field returns to the plug-in, which must insert it again or delete it.
        f->parser = 0;
        suiteContext().ledger.take("paint field", paintField);
    }
    return kNoErr;
}

ASErr HOSTAPI CreateArtStyle(AIStyleParser parser, AIArtStyleHandle* style) {
    const std::string op = "AIArtStyleParserSuite.CreateArtStyle";
    if (ASErr fault = recordCall(op, journalText(parser)))
        return fault;
    if (!parserValid(op, parser))
        return kBadParameterErr;
    if (style == nullptr)
        return nullOut(op);
    *style = handleOf<AIArtStyleHandle>(doc().createStyleFromParser(idOf(parser)));
    return kNoErr;
}

const AIArtStyleParserSuite kParser = {NewParser,           DisposeParser,     PrepareParser,
                                       NewStrokePaintField, NewFillPaintField, SetPaintFieldBlendDictionary,
                                       InsertNthPaintField, GetNthPaintField,  RemovePaintField,
                                       CreateArtStyle};

}  // namespace

void registerStyleSuites(SuiteRegistry& registry) {
    // The blend style table is registered even though its only entry is null, so acquiring it
    // succeeds.
    registry.add(kAIBlendStyleSuite, kAIBlendStyleSuiteVersion, &kBlendStyle);
    registry.add(kAIDictionarySuite, kAIDictionarySuiteVersion, &kDictionary);
    registry.add(kAIArtStyleSuite, kAIArtStyleSuiteVersion, &kArtStyle);
    registry.add(kAIArtStyleParserSuite, kAIArtStyleParserSuiteVersion, &kParser);
}

}  // namespace simhost
