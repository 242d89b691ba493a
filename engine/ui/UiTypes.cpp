/*
 * Registers the UI enums and components by name, with the fields that can be set by name on each.
 * What is listed is the input that layout, drawing and the widgets read; results such as a rect's
 * size and placement are left out, because layout works them out again.
 */
#include "engine/core/Reflect.h"
#include "engine/ui/Ui.h"

namespace engine {

// Every UI registration of the module is here.
void RegisterUiTypes() {
    // A function-local static is initialised once, even with several threads calling, so repeated
    // calls register nothing twice.
    static const bool done = [] {
        RegisterRenderTypes();
        // Names are matched to values by position alone, so each list must keep the order of its
        // enum.
        RegisterEnumNames(typeid(ImageType), {"Simple", "Sliced", "Filled"});
        RegisterEnumNames(typeid(FillMethod), {"Horizontal", "Vertical", "Radial360"});
        // Text drawing takes the column as value % 3 and the row as value / 3: MiddleRight is 5,
        // so row 1, column 2. Reordering would misalign texts.
        RegisterEnumNames(typeid(TextAnchor),
                          {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                           "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"});
        RegisterComponent<RectTransform>("RectTransform", [](TypeBuilder<RectTransform>& t) {
            t.Field("anchorMin", &RectTransform::anchorMin);
            t.Field("anchorMax", &RectTransform::anchorMax);
            t.Field("anchoredPosition", &RectTransform::anchoredPosition);
            t.Field("sizeDelta", &RectTransform::sizeDelta);
            t.Field("pivot", &RectTransform::pivot);
        });
        RegisterComponent<Canvas>("Canvas", [](TypeBuilder<Canvas>& t) {
            t.Field("referenceResolution", &Canvas::referenceResolution);
            t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
            t.Field("sortingOrder", &Canvas::sortingOrder);
        });
        RegisterComponent<CanvasGroup>("CanvasGroup", [](TypeBuilder<CanvasGroup>& t) {
            t.Field("alpha", &CanvasGroup::alpha);
            t.Field("interactable", &CanvasGroup::interactable);
            t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
        });
        RegisterComponent<Image>("Image", [](TypeBuilder<Image>& t) {
            // The field type is spelled out for members inherited from a base class: a pointer to
            // such a member carries the base in its type and has to convert to one of Image.
            t.Field<Color>("color", &Image::color);
            t.Field<bool>("raycastTarget", &Image::raycastTarget);
            t.Field("sprite", &Image::sprite);
            // The registered name differs from the member `type`; data refers to the former.
            t.Field("imageType", &Image::type);
            t.Field("fillMethod", &Image::fillMethod);
            t.Field("fillOrigin", &Image::fillOrigin);
            t.Field("fillAmount", &Image::fillAmount);
            t.Field("fillClockwise", &Image::fillClockwise);
            t.Field("preserveAspect", &Image::preserveAspect);
        });
        RegisterComponent<Text>("Text", [](TypeBuilder<Text>& t) {
            t.Field<Color>("color", &Text::color);
            t.Field<bool>("raycastTarget", &Text::raycastTarget);
            t.Field("text", &Text::text);
            t.Field("fontSize", &Text::fontSize);
            t.Field("bold", &Text::bold);
            t.Field("alignment", &Text::alignment);
            t.Field("wrap", &Text::wrap);
            // With bestFit on, a text that is not empty takes its size from minSize to maxSize,
            // and fontSize is not used.
            t.Field("bestFit", &Text::bestFit);
            t.Field("minSize", &Text::minSize);
            t.Field("maxSize", &Text::maxSize);
        });
        RegisterComponent<Button>("Button", [](TypeBuilder<Button>& t) {
            t.Field<bool>("interactable", &Button::interactable);
            t.Field<Ref<Graphic>>("targetGraphic", &Button::targetGraphic);
        });
        RegisterComponent<Slider>("Slider", [](TypeBuilder<Slider>& t) {
            t.Field<bool>("interactable", &Slider::interactable);
            t.Field<Ref<Graphic>>("targetGraphic", &Slider::targetGraphic);
            t.Field("minValue", &Slider::minValue);
            t.Field("maxValue", &Slider::maxValue);
            t.Field("wholeNumbers", &Slider::wholeNumbers);
            // Setting the field directly raises no onValueChanged; LateUpdate later clamps it to
            // the range.
            t.Field("value", &Slider::value);
            // The slider rewrites the horizontal anchors of both rects on each LateUpdate, so
            // values set for them do not last.
            t.Field("fillRect", &Slider::fillRect);
            t.Field("handleRect", &Slider::handleRect);
        });
        RegisterComponent<InputField>("InputField", [](TypeBuilder<InputField>& t) {
            t.Field<bool>("interactable", &InputField::interactable);
            t.Field<Ref<Graphic>>("targetGraphic", &InputField::targetGraphic);
            t.Field("text", &InputField::text);
            // Zero or less means no limit. It counts UTF-8 characters, not bytes.
            t.Field("characterLimit", &InputField::characterLimit);
            t.Field("textComponent", &InputField::textComponent);
            t.Field("placeholder", &InputField::placeholder);
        });
        RegisterComponent<ScrollRect>("ScrollRect", [](TypeBuilder<ScrollRect>& t) {
            t.Field("content", &ScrollRect::content);
            t.Field("vertical", &ScrollRect::vertical);
            t.Field("horizontal", &ScrollRect::horizontal);
        });
        RegisterComponent<VerticalLayoutGroup>(
            "VerticalLayoutGroup", [](TypeBuilder<VerticalLayoutGroup>& t) {
                t.Field("spacing", &VerticalLayoutGroup::spacing);
                // The order is left, right, top, bottom, unlike a sprite border's left, top,
                // right, bottom. Padding (10, 30, 5, 5) makes rows 40 narrower than the group and
                // shifts them by -10.
                t.Field("padding", &VerticalLayoutGroup::padding);
                t.Field("fitContentHeight", &VerticalLayoutGroup::fitContentHeight);
            });
        return true;
    }();
    (void)done;
}

}  // namespace engine
