// Playback of korvel-audio sources. The web view's media pipeline does not load
// custom schemes, but page script may fetch them (the host answers with
// "Access-Control-Allow-Origin: *"), so the player gets the fetched bytes as an
// object URL instead of the korvel-audio URL itself.
//
// Use from a component:
//   const loader = useMemo(createProtectedAudioLoader, []);
//   useEffect(() => () => loader.dispose(), [loader]);
//   useEffect(() => {
//     if (!path) { loader.dispose(); setSrc(''); return; }
//     loader.load(audioUrlForPath(path)).then(setSrc, (e) => { if (!isAbortError(e)) setSrc(''); });
//   }, [path]);
//   ... <audio controls src={src || undefined} />

export const AUDIO_SCHEME = 'korvel-audio';

// A typed lone surrogate cannot be written as UTF-8 (and so names no file);
// encodeURIComponent would throw on it.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/**
 * The player's source URL for a path as the user typed it: backslashes become
 * forward slashes and every other character that a URL parser would change or
 * that ends a path ("%", "?", "#", space, non-ASCII, ":" and "@" in the first
 * segment, ...) is percent-escaped. The host decodes every escape, so
 * "/home/用户/a b.mp3" and "E:\music\track.kvl" come back exactly (with "/").
 * Only "." and ".." segments are folded by the URL parser, as in any URL.
 */
export function audioUrlForPath(path: string): string {
  const segments = path.replace(LONE_SURROGATE, '\uFFFD').replace(/\\/g, '/').split('/');
  return `${AUDIO_SCHEME}://${segments.map(encodeURIComponent).join('/')}`;
}

/** True for the rejection of a load that a later load or dispose() cancelled. */
export function isAbortError(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError';
}

export interface ProtectedAudioLoader {
  /**
   * Fetches `url` (a korvel-audio URL) and resolves with an object URL of its
   * bytes, to be set as the audio element's source right away. Cancels the load
   * before it, whose promise then rejects with an AbortError. When a load
   * settles, the object URL of the previous one is revoked: on success it is
   * replaced, on failure (rejected with an Error carrying the host's text) the
   * player is left without media.
   */
  load(url: string): Promise<string>;
  /** Cancels a running load and revokes the current object URL. The loader stays usable. */
  dispose(): void;
}

export function createProtectedAudioLoader(): ProtectedAudioLoader {
  let running: AbortController | null = null;
  let current: string | null = null;

  const revokeCurrent = () => {
    if (current !== null) URL.revokeObjectURL(current);
    current = null;
  };

  return {
    async load(url: string): Promise<string> {
      running?.abort();
      const mine = new AbortController();
      running = mine;
      try {
        const response = await fetch(url, { signal: mine.signal });
        if (!response.ok) throw new Error((await response.text()) || `HTTP ${response.status}`);
        const bytes = await response.blob();
        mine.signal.throwIfAborted();
        revokeCurrent();
        current = URL.createObjectURL(bytes);
        return current;
      } catch (error) {
        if (!mine.signal.aborted) revokeCurrent();
        throw error;
      } finally {
        if (running === mine) running = null;
      }
    },
    dispose() {
      running?.abort();
      running = null;
      revokeCurrent();
    },
  };
}
