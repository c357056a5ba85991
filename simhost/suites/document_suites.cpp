// The document's suites: art, document, views, undo, shapes, paths, path styles, patterns and symbols.
// Every operation journals itself, honours fault injection, and checks each handle it is given.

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

// ----- AI Art Suite -----

ASErr HOSTAPI GetArtFirstChild(AIArtHandle art, AIArtHandle* child) {
    const std::string op = "AIArtSuite.GetArtFirstChild";
    if (ASErr fault = recordCall(op, journalText(art)))
        return fault;
    // The art is checked before the out-pointer, so a stale handle with a null pointer is reported
    // as the stale handle.
    const Art* a = artOf(art);
    if (a == nullptr)
        return staleHandle(op, "art", art);
    if (child == nullptr)
        return nullOut(op);
    *child = a->children.empty() ? nullptr : handleOf<AIArtHandle>(a->children.front());
    return kNoErr;
}

ASErr HOSTAPI GetArtSibling(AIArtHandle art, AIArtHandle* sibling) {
    const std::string op = "AIArtSuite.GetArtSibling";
    if (ASErr fault = recordCall(op, journalText(art)))
        return fault;
    const Art* a = artOf(art);
    if (a == nullptr)
        return staleHandle(op, "art", art);
    if (sibling == nullptr)
        return nullOut(op);
    *sibling = nullptr;
    const std::vector<ObjectId>* list = nullptr;
    // Parent id 0 marks top-level art, whose siblings are the document's top-level list. A parent
    // id that no longer resolves leaves the list unset, and the sibling stays null.
    if (a->parent != 0) {
        if (const Art* parent = std::as_const(doc()).art(a->parent))
            list = &parent->children;
    } else {
        list = &doc().topLevelArt();
    }
    if (list != nullptr) {
        // The loop stops one short of the end, so the last art has no sibling. With children 4, 7,
        // 9, art 7 gets 9 and art 9 gets null.
        for (std::size_t i = 0; i + 1 < list->size(); ++i)
            if ((*list)[i] == a->id) {
                *sibling = handleOf<AIArtHandle>((*list)[i + 1]);
                break;
            }
    }
    return kNoErr;
}

const AIArtSuite kArt = {GetArtFirstChild, GetArtSibling};

// ----- AI Document Suite -----

ASErr HOSTAPI RedrawDocument() {
    // The call can fail only through an injected fault; otherwise it redraws and answers kNoErr.
    if (ASErr fault = recordCall("AIDocumentSuite.RedrawDocument"))
        return fault;
    doc().redraw();
    return kNoErr;
}

const AIDocumentSuite kDocument = {RedrawDocument};

// ----- AI Document View Suite -----

DocumentView* viewOf(AIDocumentViewHandle view) {
    return doc().view(idOf(view));
}

ASErr HOSTAPI GetNthDocumentView(int32_t n, AIDocumentViewHandle* view) {
    const std::string op = "AIDocumentViewSuite.GetNthDocumentView";
    if (ASErr fault = recordCall(op, std::to_string(n)))
        return fault;
    if (view == nullptr)
        return nullOut(op);
    auto& views = doc().views();
    // n counts from 0. The unsigned cast happens only after n < 0 is ruled out, so -1 cannot wrap
    // into a huge index.
    if (n < 0 || static_cast<std::size_t>(n) >= views.size()) {
        *view = nullptr;
        return kBadParameterErr;  // no such view: an answer, not a fault of the caller's handles
    }
    *view = handleOf<AIDocumentViewHandle>(views[static_cast<std::size_t>(n)].id);
    return kNoErr;
}

ASErr HOSTAPI SetDocumentViewZoom(AIDocumentViewHandle view, AIReal zoom) {
    const std::string op = "AIDocumentViewSuite.SetDocumentViewZoom";
    if (ASErr fault = recordCall(op, journalArgs(journalText(view), journalText(zoom))))
        return fault;
    DocumentView* v = viewOf(view);
    if (v == nullptr)
        return staleHandle(op, "view", view);
    // A zero, negative, infinite or NaN zoom is refused with kBadParameterErr and no ledger entry,
    // leaving the zoom unchanged. Accepted values are clamped, so 100 becomes 64 and 0.01 becomes
    // 0.03125.
    if (!std::isfinite(zoom) || zoom <= 0.0f)
        return kBadParameterErr;
    // The zoom range of a real document window.
    v->zoom = std::clamp(zoom, 1.0f / 32.0f, 64.0f);
    return kNoErr;
}

ASErr HOSTAPI ViewPointToArtworkPoint(AIDocumentViewHandle view, const AIPoint* viewPoint,
                                      AIRealPoint* artworkPoint) {
    const std::string op = "AIDocumentViewSuite.ViewPointToArtworkPoint";
    if (ASErr fault =
            recordCall(op, journalArgs(journalText(view), viewPoint ? "(" + std::to_string(viewPoint->h) + ", " +
                                                                          std::to_string(viewPoint->v) + ")"
                                                                    : std::string("null"))))
        return fault;
    DocumentView* v = viewOf(view);
    if (v == nullptr)
        return staleHandle(op, "view", view);
    // Both points are checked after the view, so a stale view with null points is reported as the
    // stale view.
    if (viewPoint == nullptr || artworkPoint == nullptr)
        return refuseArgument(op, "null point");
    *artworkPoint = Document::viewToArtwork(*v, *viewPoint);
    return kNoErr;
}

ASErr HOSTAPI GetDocumentViewCenter(AIDocumentViewHandle view, AIRealPoint* center) {
    const std::string op = "AIDocumentViewSuite.GetDocumentViewCenter";
    if (ASErr fault = recordCall(op, journalText(view)))
        return fault;
    DocumentView* v = viewOf(view);
    if (v == nullptr)
        return staleHandle(op, "view", view);
    if (center == nullptr)
        return nullOut(op);
    *center = v->center;
    return kNoErr;
}

const AIDocumentViewSuite kDocumentView = {GetNthDocumentView, SetDocumentViewZoom, ViewPointToArtworkPoint,
                                           GetDocumentViewCenter};

// ----- AI Undo Suite -----

ASErr HOSTAPI UndoChanges() {
    if (ASErr fault = recordCall("AIUndoSuite.UndoChanges"))
        return fault;
    // The call succeeds unless a fault is injected; nothing here checks whether there is anything
    // to undo.
    doc().undoChanges();
    return kNoErr;
}

const AIUndoSuite kUndo = {UndoChanges};

// ----- AI Shape Construction Suite -----

bool finite(std::initializer_list<float> values) {
    // Any NaN or infinity among the values fails the whole test.
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A shape reaches at most its radius from its centre: when that reach is not a number the document can hold,
// neither are its corners, and the shape is refused rather than made of infinities.
bool reachable(AIReal centerX, AIReal centerY, AIReal radius) {
    // The reach uses fabs, so a negative radius reaches just as far. For floats, a centre of 3e38
    // with radius 1e38 gives an edge of 4e38, which overflows to infinity, so the shape is
    // refused.
    const AIReal reach = std::fabs(radius);
    return finite({centerX - reach, centerX + reach, centerY - reach, centerY + reach});
}

// More corners than any screen can show would only exhaust memory.
constexpr int32_t kMaxCorners = 100000;

// Rectangles and ovals take the same four edges; only the outline differs.
ASErr newRectangularArt(const std::string& op, Document::Shape shape, AIReal top, AIReal left, AIReal bottom,
                        AIReal right, AIBoolean reversed, AIArtHandle* newArt) {
    if (ASErr fault = recordCall(op, journalArgs(journalText(top), journalText(left), journalText(bottom),
                                                 journalText(right), std::to_string(reversed))))
        return fault;
    if (newArt == nullptr)
        return nullOut(op);
    // Only non-finite edges are refused here, without a ledger entry. Edges that are out of order
    // are passed to the document as given.
    if (!finite({top, left, bottom, right}))
        return kBadParameterErr;
    *newArt = handleOf<AIArtHandle>(doc().newRectangular(shape, top, left, bottom, right, reversed));
    return kNoErr;
}

ASErr HOSTAPI NewRect(AIReal top, AIReal left, AIReal bottom, AIReal right, AIBoolean reversed,
                      AIArtHandle* newArt) {
    return newRectangularArt("AIShapeConstructionSuite.NewRect", Document::Shape::Rect, top, left, bottom, right,
                             reversed, newArt);
}

ASErr HOSTAPI NewInscribedOval(AIReal top, AIReal left, AIReal bottom, AIReal right, AIBoolean reversed,
                               AIArtHandle* newArt) {
    return newRectangularArt("AIShapeConstructionSuite.NewInscribedOval", Document::Shape::Oval, top, left, bottom,
                             right, reversed, newArt);
}

ASErr HOSTAPI NewRegularPolygon(int32_t numSides, AIReal centerX, AIReal centerY, AIReal radius,
                                AIBoolean reversed, AIArtHandle* newArt) {
    const std::string op = "AIShapeConstructionSuite.NewRegularPolygon";
    if (ASErr fault =
            recordCall(op, journalArgs(std::to_string(numSides), journalText(centerX), journalText(centerY),
                                       journalText(radius), std::to_string(reversed))))
        return fault;
    if (newArt == nullptr)
        return nullOut(op);
    // For example, 2 sides or 100001 sides return kBadParameterErr before anything is added to the
    // document, as does a centre and radius whose reach is not finite.
    if (numSides < 3 || numSides > kMaxCorners || !reachable(centerX, centerY, radius))
        return kBadParameterErr;
    *newArt = handleOf<AIArtHandle>(doc().newRegularPolygon(numSides, centerX, centerY, radius, reversed));
    return kNoErr;
}

ASErr HOSTAPI NewStar(int32_t numPoints, AIReal centerX, AIReal centerY, AIReal radius1, AIReal radius2,
                      AIBoolean reversed, AIArtHandle* newArt) {
    const std::string op = "AIShapeConstructionSuite.NewStar";
    if (ASErr fault =
            recordCall(op, journalArgs(std::to_string(numPoints), journalText(centerX), journalText(centerY),
                                       journalText(radius1), journalText(radius2), std::to_string(reversed))))
        return fault;
    if (newArt == nullptr)
        return nullOut(op);
    // A star needs only two points. Each of its two radii must separately keep its corners finite.
    if (numPoints < 2 || numPoints > kMaxCorners || !reachable(centerX, centerY, radius1) ||
        !reachable(centerX, centerY, radius2))
        return kBadParameterErr;
    *newArt = handleOf<AIArtHandle>(doc().newStar(numPoints, centerX, centerY, radius1, radius2, reversed));
    return kNoErr;
}

const AIShapeConstructionSuite kShapes = {NewRect, NewInscribedOval, NewRegularPolygon, NewStar};

// ----- AI Path Suite (held, never called) -----

const AIPathSuite kPath = {nullptr};

// ----- AI Path Style Suite -----

ASErr HOSTAPI GetCurrentPathStyle(AIPathStyle* style, AIPathStyleMap* map) {
    const std::string op = "AIPathStyleSuite.GetCurrentPathStyle";
    if (ASErr fault = recordCall(op, journalArgs(journalText(style), journalText(map))))
        return fault;
    if (style == nullptr)
        return nullOut(op);
    *style = doc().currentPathStyle();
    // The map is optional. When it is given, all six flags are set true, because the current style
    // is reported whole.
    if (map != nullptr)
        *map = {kASTrue, kASTrue, kASTrue, kASTrue, kASTrue, kASTrue};
    return kNoErr;
}

ASErr HOSTAPI GetPathStyle(AIArtHandle art, AIPathStyle* style) {
    const std::string op = "AIPathStyleSuite.GetPathStyle";
    if (ASErr fault = recordCall(op, journalText(art)))
        return fault;
    const Art* a = artOf(art);
    if (a == nullptr)
        return staleHandle(op, "art", art);
    if (style == nullptr)
        return nullOut(op);
    *style = a->pathStyle;
    return kNoErr;
}

ASErr HOSTAPI SetPathStyle(AIArtHandle art, const AIPathStyle* style) {
    const std::string op = "AIPathStyleSuite.SetPathStyle";
    if (ASErr fault = recordCall(op, journalArgs(journalText(art), journalText(style))))
        return fault;
    // The art is read through the const path only to confirm it exists; the change itself goes
    // through the document's setPathStyle.
    if (artOf(art) == nullptr)
        return staleHandle(op, "art", art);
    if (style == nullptr)
        return refuseArgument(op, "null path style");
    // Both colours are checked before anything changes, so a style with a bad stroke also leaves
    // the art's fill untouched.
    if (ASErr bad = checkColor(op, style->fill.color))
        return bad;
    if (ASErr bad = checkColor(op, style->stroke.color))
        return bad;
    doc().setPathStyle(idOf(art), *style);
    return kNoErr;
}

const AIPathStyleSuite kPathStyle = {GetCurrentPathStyle, GetPathStyle, SetPathStyle};

// ----- AI Pattern Suite -----

ASErr HOSTAPI CountPatterns(int32_t* count) {
    const std::string op = "AIPatternSuite.CountPatterns";
    if (ASErr fault = recordCall(op))
        return fault;
    if (count == nullptr)
        return nullOut(op);
    *count = static_cast<int32_t>(doc().patterns().size());
    return kNoErr;
}

ASErr HOSTAPI GetNthPattern(int32_t n, AIPatternHandle* pattern) {
    const std::string op = "AIPatternSuite.GetNthPattern";
    if (ASErr fault = recordCall(op, std::to_string(n)))
        return fault;
    if (pattern == nullptr)
        return nullOut(op);
    const auto& patterns = doc().patterns();
    // The range check is the same as GetNthDocumentView's: out of range yields null and
    // kBadParameterErr, and nothing is recorded in the ledger.
    if (n < 0 || static_cast<std::size_t>(n) >= patterns.size()) {
        *pattern = nullptr;
        return kBadParameterErr;
    }
    *pattern = handleOf<AIPatternHandle>(patterns[static_cast<std::size_t>(n)].id);
    return kNoErr;
}

ASErr HOSTAPI GetPatternArt(AIPatternHandle pattern, AIArtHandle* art) {
    const std::string op = "AIPatternSuite.GetPatternArt";
    if (ASErr fault = recordCall(op, journalText(pattern)))
        return fault;
    const PatternSwatch* p = doc().pattern(idOf(pattern));
    if (p == nullptr)
        return staleHandle(op, "pattern", pattern);
    if (art == nullptr)
        return nullOut(op);
    *art = handleOf<AIArtHandle>(p->art);
    return kNoErr;
}

ASErr HOSTAPI SetPatternArt(AIPatternHandle pattern, AIArtHandle art) {
    const std::string op = "AIPatternSuite.SetPatternArt";
    if (ASErr fault = recordCall(op, journalArgs(journalText(pattern), journalText(art))))
        return fault;
    PatternSwatch* p = doc().pattern(idOf(pattern));
    if (p == nullptr)
        return staleHandle(op, "pattern", pattern);
    const Art* a = artOf(art);
    if (a == nullptr)
        return staleHandle(op, "art", art);
    // Only a group can define a pattern. Other art kinds are refused through refuseArgument, and
    // the pattern keeps its art.
    if (a->kind != ArtKind::Group)
        return refuseArgument(op, "a pattern's definition must be a group");
    // The pattern refers to the art by id. Nothing is copied here, and the art keeps its place in
    // the document.
    p->art = a->id;
    return kNoErr;
}

const AIPatternSuite kPattern = {CountPatterns, GetNthPattern, GetPatternArt, SetPatternArt};

// ----- AI Symbol Suite -----

ASErr HOSTAPI NewSymbolFromArt(AISymbolHandle* symbol, AIArtHandle art, AIBoolean deleteArt) {
    const std::string op = "AISymbolSuite.NewSymbolFromArt";
    if (ASErr fault = recordCall(op, journalArgs(journalText(art), std::to_string(deleteArt))))
        return fault;
    if (artOf(art) == nullptr)
        return staleHandle(op, "art", art);
    // deleteArt is passed to the document as a bool, and any non-zero value counts as true.
    ObjectId id = doc().newSymbol(idOf(art), deleteArt != 0);
    // The out-pointer is optional. With a null pointer the symbol is still made and kNoErr
    // returned, but the caller gets no handle to it.
    if (symbol != nullptr)
        *symbol = handleOf<AISymbolHandle>(id);
    return kNoErr;
}

const AISymbolSuite kSymbol = {NewSymbolFromArt};

}  // namespace

void registerDocumentSuites(SuiteRegistry& registry) {
    // Each table is registered under its suite name and version. kPath holds only a null entry, so
    // that suite is present but offers nothing to call.
    registry.add(kAIArtSuite, kAIArtSuiteVersion, &kArt);
    registry.add(kAIDocumentSuite, kAIDocumentSuiteVersion, &kDocument);
    registry.add(kAIDocumentViewSuite, kAIDocumentViewSuiteVersion, &kDocumentView);
    registry.add(kAIUndoSuite, kAIUndoSuiteVersion, &kUndo);
    registry.add(kAIShapeConstructionSuite, kAIShapeConstructionSuiteVersion, &kShapes);
    registry.add(kAIPathSuite, kAIPathSuiteVersion, &kPath);
    registry.add(kAIPathStyleSuite, kAIPathStyleSuiteVersion, &kPathStyle);
    registry.add(kAIPatternSuite, kAIPatternSuiteVersion, &kPattern);
    registry.add(kAISymbolSuite, kAISymbolSuiteVersion, &kSymbol);
}

}  // namespace simhost
