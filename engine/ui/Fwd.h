/*
 * Declares the UI types without defining them, so headers can use pointers and references without
 * including Ui.h.
 */
#pragma once

namespace engine {

class UiSystem;
class Canvas;
class RectTransform;
class CanvasGroup;
class Graphic;
class Image;
class Text;
class Selectable;
class Button;
class Slider;
class InputField;
class ScrollRect;
class VerticalLayoutGroup;
class PointerHandler;
struct PointerEventData;

}  // namespace engine
