// Contract timestamps (Unix seconds) as local date-and-time text in the web
// view's default locale, fixed when the record is loaded.
export function localDateTime(seconds: bigint | number, locale?: string): string {
  return new Date(Number(seconds) * 1000).toLocaleString(locale);
}
