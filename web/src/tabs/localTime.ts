// Dates and times as the page shows them: in the web view's default locale
// and time zone, with the fields of Date's toLocaleString.

// Date's toLocaleString builds a new formatter on every call, and a
// formatter's locale data lives outside the script heap, where the collector
// does not see it pile up: a long list formatted that way holds tens of
// kilobytes per line until some later collection. One formatter per locale
// and zone serves every line instead.
const formatters = new Map<string, Intl.DateTimeFormat>();

export function dateTimeFormat(locale?: string, timeZone?: string): Intl.DateTimeFormat {
  const key = `${locale ?? ''}|${timeZone ?? ''}`;
  let format = formatters.get(key);
  if (format === undefined) {
    format = new Intl.DateTimeFormat(locale, {
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
      ...(timeZone ? { timeZone } : {}),
    });
    formatters.set(key, format);
  }
  return format;
}

// Contract timestamps (Unix seconds) as local date-and-time text, fixed when
// the record is loaded.
export function localDateTime(seconds: bigint | number, locale?: string): string {
  return dateTimeFormat(locale).format(Number(seconds) * 1000);
}
