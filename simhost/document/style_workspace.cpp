// What the plug-in assembles art styles with: parsers, their paint fields, dictionaries and their keys. None
// of it is undone: it is the plug-in's working state, not the document's contents.
#include <algorithm>
#include <utility>

#include "document.hpp"

namespace simhost {

ObjectId Document::newParser() {
    ObjectId id = nextId();
    // operator[] inserts an empty field list under the new id.
    parsers_[id];
    return id;
}

void Document::disposeParser(ObjectId parser) {
    auto it = parsers_.find(parser);
    if (it == parsers_.end())
        return;
    // The list is moved out and the entry erased first, so deleteParserField runs over a list the
    // map no longer holds.
    std::vector<ObjectId> fields = std::move(it->second);
    parsers_.erase(it);
    for (ObjectId f : fields)
        deleteParserField(f);
}

void Document::prepareParser(ObjectId parser) {
    // at() throws std::out_of_range for a parser id that was never made or is already disposed.
    auto& list = parsers_.at(parser);
    // Any defaults of an earlier preparation go first, so the parser holds exactly two of them.
    std::vector<ObjectId> old;
    for (ObjectId f : list)
        if (fields_.at(f).hostDefault)
            old.push_back(f);
    // Each old default leaves the list before its field is deleted, so the list never names a
    // field that no longer exists.
    for (ObjectId f : old) {
        std::erase(list, f);
        deleteParserField(f);
    }
    // The defaults are a black fill and a white stroke one unit wide.
    PaintField fill;
    fill.color = gray(0.0f);
    PaintField stroke;
    stroke.kind = PaintField::Kind::Stroke;
    stroke.stroke = strokeStyle(gray(1.0f), 1.0f);
    ObjectId fillId = newParserField(fill);
    ObjectId strokeId = newParserField(stroke);
    for (ObjectId f : {fillId, strokeId}) {
        fields_.at(f).hostDefault = true;
        fields_.at(f).parser = parser;
    }
    // Fill then stroke go in front of any fields the plug-in added, so the two defaults always
    // lead the list.
    list.insert(list.begin(), {fillId, strokeId});
}

ObjectId Document::newParserField(PaintField paint) {
    ParserField f;
    f.id = nextId();
    f.paint = std::move(paint);
    ObjectId id = f.id;
    fields_.emplace(id, std::move(f));
    return id;
}

ParserField* Document::parserField(ObjectId id) {
    auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : &it->second;
}

void Document::deleteParserField(ObjectId id) {
    auto it = fields_.find(id);
    if (it == fields_.end())
        return;
    // Zero stands for no dictionary. Otherwise the field holds one reference, and deleting the
    // field gives that reference back.
    if (it->second.dictionary != 0)
        releaseDictionary(it->second.dictionary);
    fields_.erase(it);
}

ObjectId Document::createStyleFromParser(ObjectId parser) {
    std::vector<PaintField> fields;
    // Parser order is kept: each field becomes one paint field of the style, and at() throws on an
    // unknown parser or field.
    for (ObjectId f : parsers_.at(parser)) {
        const ParserField& pf = fields_.at(f);
        PaintField paint = pf.paint;
        // Mode and opacity are cleared first, so a field without a dictionary, or without those
        // keys, leaves them unset.
        paint.mode.reset();
        paint.opacity.reset();
        // The field's blend is what its dictionary says when the style is made.
        if (const Dictionary* d = pf.dictionary ? dictionary(pf.dictionary) : nullptr) {
            // Keys are looked up without being made, unlike key(), so text never registered reads
            // as absent.
            auto number = [&](const std::string& text) -> std::optional<std::variant<int32_t, float>> {
                auto k = keys_.find(text);
                if (k == keys_.end())
                    return std::nullopt;
                auto e = d->entries.find(k->second);
                if (e == d->entries.end())
                    return std::nullopt;
                return e->second;
            };
            // Either number kind is accepted. A float mode is truncated toward zero, so 2.9
            // becomes 2.
            if (auto m = number("Mode"))
                paint.mode = std::holds_alternative<int32_t>(*m) ? std::get<int32_t>(*m)
                                                                 : static_cast<int32_t>(std::get<float>(*m));
            if (auto o = number("Opacity"))
                paint.opacity = std::holds_alternative<float>(*o) ? std::get<float>(*o)
                                                                  : static_cast<float>(std::get<int32_t>(*o));
        }
        fields.push_back(std::move(paint));
    }
    return newStyle(std::move(fields));
}

ObjectId Document::newDictionary() {
    Dictionary d;
    d.id = nextId();
    ObjectId id = d.id;
    dictionaries_.emplace(id, std::move(d));
    return id;
}

Dictionary* Document::dictionary(ObjectId id) {
    auto it = dictionaries_.find(id);
    return it == dictionaries_.end() ? nullptr : &it->second;
}

void Document::retainDictionary(ObjectId id) {
    if (Dictionary* d = dictionary(id))
        ++d->references;
}

// Returns the count still held. At zero or below the dictionary is erased, so an unknown id and a
// freed one both answer 0.
int32_t Document::releaseDictionary(ObjectId id) {
    Dictionary* d = dictionary(id);
    if (d == nullptr)
        return 0;
    int32_t left = --d->references;
    if (left <= 0) {
        dictionaries_.erase(id);
        return 0;
    }
    return left;
}

// Interns text, so the same text always gets the same id. Key ids come from the same counter as
// every other object.
ObjectId Document::key(const std::string& text) {
    auto it = keys_.find(text);
    if (it != keys_.end())
        return it->second;
    ObjectId id = nextId();
    keys_.emplace(text, id);
    return id;
}

// Reverse lookup is a linear scan of keys_. A null result means no key has this id.
const std::string* Document::keyText(ObjectId id) const {
    for (const auto& [text, k] : keys_)
        if (k == id)
            return &text;
    return nullptr;
}

}  // namespace simhost
