// A secret typed on the onboarding screen (the password, the phrase or key
// to import). React mirrors a controlled input's value into its `value`
// attribute, and a text area's into its text, where anything that reads the
// document (a serialiser, an accessibility tool, a script that walks the
// DOM) finds it. So the inputs stay uncontrolled: the text lives here and in
// the element's live value only, and is cleared once it has been used.

type TextElement = HTMLInputElement | HTMLTextAreaElement;

export interface SecretField {
  // The text as typed so far.
  read(): string;
  // Ref callback of the input that shows the field. Several forms share one
  // field, one at a time: a form shown later starts with the text typed so far.
  attach(element: TextElement | null): void;
  // Input handler of that input.
  onInput(event: { currentTarget: { value: string } }): void;
  // Forgets the text and empties the shown input.
  clear(): void;
}

export function secretField(): SecretField {
  let text = '';
  let shown: TextElement | null = null;
  return {
    read() {
      if (shown) text = shown.value;
      return text;
    },
    attach(element) {
      shown = element;
      // The live value only: setting the property writes no attribute.
      if (element && element.value !== text) element.value = text;
    },
    onInput(event) {
      text = event.currentTarget.value;
    },
    clear() {
      text = '';
      if (shown) shown.value = '';
    },
  };
}
