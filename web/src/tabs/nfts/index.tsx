// Three independent tools on one screen: the audio encrypter (a host
// command), the player for local files served by the host's korvel-audio
// scheme, and the music-rights NFTs the account owns.
import { useEffect, useMemo, useRef, useState } from 'react';
import { Disc3, Lock, ShieldCheck } from 'lucide-react';
import { audioUrlForPath, createProtectedAudioLoader, isAbortError } from '../../audio/protectedAudio';
import { showNumber } from '../../catalogue/amounts';
import { errorMessage } from '../../chain/errors';
import { invokeHost } from '../../invokeHost';
import { t, type Lang, type TabProps } from '../../pageTypes';
import { Card, CardStack, CardText, CardTitle, EmptyNote, InsetPanel } from '../../ui/Card';
import { Field, FieldGrid, FormActions, FormColumn } from '../../ui/Field';
import { runTabLoad } from '../tabActions';
import { memoryCell, useMemoryCell } from '../tabMemory';
import styles from './nfts.module.css';
import { loadOwnedRights, shortCreator, type MusicRight } from './rights';

const rightsCell = memoryCell<MusicRight[]>([]);
const inputPathCell = memoryCell('');
const outputPathCell = memoryCell('');
const resultLineCell = memoryCell('');
const playerPathCell = memoryCell('');
const playingCell = memoryCell(false);

// The texts are fixed in the language of the click, not of later renders.
async function encryptAudio(lang: Lang, inputPath: string, outputPath: string): Promise<void> {
  resultLineCell.set(t(lang, '正在执行 DRM 算法加密...', 'Executing DRM encryption...'));
  try {
    await invokeHost('encrypt_audio', { inputPath, outputPath });
    resultLineCell.set(t(lang, '加密成功！文件已保存至输出路径。', 'Encryption success! File saved.'));
  } catch (error) {
    resultLineCell.set(t(lang, '加密失败: ', 'Encryption failed: ') + errorMessage(error));
  }
}

function Player({ lang }: { lang: Lang }) {
  const path = useMemoryCell(playerPathCell);
  const playing = useMemoryCell(playingCell);
  const [source, setSource] = useState('');
  const loader = useMemo(createProtectedAudioLoader, []);
  const audioRef = useRef<HTMLAudioElement>(null);

  // Dropping the src attribute alone keeps the media already loaded, so the
  // previous track would stay playable under a path the host refused; a load
  // without a source empties the element.
  useEffect(() => {
    if (source === '') audioRef.current?.load();
  }, [source]);

  useEffect(
    () => () => {
      loader.dispose();
      // the audio element goes with the tab, and its playback with it
      playingCell.set(false);
    },
    [loader],
  );

  // Every change of the field replaces the source; a load still running for
  // an earlier text is cancelled by the next one.
  useEffect(() => {
    if (path === '') {
      loader.dispose();
      setSource('');
      return;
    }
    loader.load(audioUrlForPath(path)).then(setSource, (error: unknown) => {
      if (isAbortError(error)) return;
      // A file the host cannot serve leaves the player without media.
      setSource('');
      console.warn('Audio load failed:', error);
    });
  }, [loader, path]);

  return (
    <Card>
      <CardTitle
        icon={<Disc3 size={18} className={playing ? 'text-cyan disc-spin' : 'text-cyan'} data-testid="player-disc" />}
      >
        {t(lang, '专属无损 DRM 播放引擎', 'Lossless DRM Playback Engine')}
      </CardTitle>
      <FormColumn>
        <Field id="player-path" label={t(lang, '输入要解密播放的加密音频绝对路径 (.kvl / .mp3):', 'Encrypted Audio Path (.kvl / .mp3):')}>
          <input
            id="player-path"
            type="text"
            className="cyber-input"
            placeholder="E:/music/track.kvl"
            value={path}
            onChange={(event) => playerPathCell.set(event.target.value)}
          />
        </Field>
        {path !== '' && (
          <InsetPanel data-testid="player-panel">
            <div className={styles.track}>
              {t(lang, '当前音轨', 'Current Track')}: {path}
            </div>
            <audio
              ref={audioRef}
              data-testid="player-audio"
              className={styles.audio}
              controls
              src={source === '' ? undefined : source}
              onPlay={() => playingCell.set(true)}
              onPause={() => playingCell.set(false)}
              onEnded={() => playingCell.set(false)}
              onEmptied={() => playingCell.set(false)}
            />
          </InsetPanel>
        )}
      </FormColumn>
    </Card>
  );
}

export function NftsTab(props: TabProps) {
  const { lang, unlocked, activeAddress, setBusy, postStatus } = props;
  const rights = useMemoryCell(rightsCell);
  const inputPath = useMemoryCell(inputPathCell);
  const outputPath = useMemoryCell(outputPathCell);
  const resultLine = useMemoryCell(resultLineCell);

  useEffect(() => {
    if (!unlocked || activeAddress === '') return;
    void runTabLoad({ setBusy, postStatus }, ['正在扫描版权音乐 NFT 资产...', 'Scanning catalog copyright NFTs...'], async () => {
      rightsCell.set(await loadOwnedRights(activeAddress));
    });
    // Runs on entering the tab and when the account or the lock state
    // changes, never because the parent handed new callbacks.
  }, [activeAddress, unlocked]);

  const encrypt = () => {
    const input = inputPathCell.get();
    const output = outputPathCell.get();
    if (input === '' || output === '') return;
    void encryptAudio(lang, input, output);
  };

  return (
    <CardStack>
      <Card>
        <CardTitle icon={<Lock size={18} className="text-neon" />}>
          {t(lang, 'KORVEL 版权音源 DRM 加密器（安全协议工具）', 'KORVEL Copyright Audio DRM Encrypter')}
        </CardTitle>
        <CardText>
          {t(
            lang,
            '将本地音频文件打包加密为 .kvl 专属版权格式。只有当前解锁的私钥对应授权签名才能在安全内存中进行流式解密播放。',
            'Pack and encrypt local audio into .kvl DRM format. Only keys matching the copyright token can perform in-memory streaming decryption.',
          )}
        </CardText>
        <FormColumn>
          <FieldGrid>
            <Field id="encrypt-input" label={t(lang, '原始音频绝对路径 (.mp3):', 'Original Audio Path (.mp3):')}>
              <input
                id="encrypt-input"
                type="text"
                className="cyber-input"
                placeholder="E:/music/track.mp3"
                value={inputPath}
                onChange={(event) => inputPathCell.set(event.target.value)}
              />
            </Field>
            <Field id="encrypt-output" label={t(lang, '加密后输出绝对路径 (.kvl):', 'Encrypted Output Path (.kvl):')}>
              <input
                id="encrypt-output"
                type="text"
                className="cyber-input"
                placeholder="E:/music/track.kvl"
                value={outputPath}
                onChange={(event) => outputPathCell.set(event.target.value)}
              />
            </Field>
          </FieldGrid>
          <FormActions>
            <button type="button" className="btn-primary" data-testid="encrypt-audio" onClick={encrypt}>
              <ShieldCheck size={16} />
              {t(lang, '执行 DRM 算法加密', 'Execute DRM Encryption')}
            </button>
            <span className={styles.result} data-testid="encrypt-result">
              {resultLine}
            </span>
          </FormActions>
        </FormColumn>
      </Card>

      <Player lang={lang} />

      <Card>
        <CardTitle>
          {t(lang, '已购版权音乐 NFT 库 (', 'Owned Copyright Music NFTs (')}
          {rights.length})
        </CardTitle>
        {rights.length === 0 ? (
          <EmptyNote>{t(lang, '您当前账户未持有任何 KVL 版权 NFT', 'No KVL copyright NFTs found in current account')}</EmptyNote>
        ) : (
          <div className={styles.rights}>
            {rights.map((right) => (
              <InsetPanel key={right.tokenId} data-testid="nft-panel">
                <div className={styles.rightTitle}>
                  <strong>
                    #{right.tokenId} {right.title}
                  </strong>
                  <span className="status-pill cyan small-pill">{right.style}</span>
                </div>
                <div className={styles.rightFacts}>
                  <div>
                    {t(lang, '创作者: ', 'Creator: ')}
                    <span className="mono">{shortCreator(right.originalCreator)}</span>
                  </div>
                  <div>
                    {t(lang, '售价: ', 'Price: ')}
                    {showNumber(right.priceKVL)} KVL
                  </div>
                  <div>
                    {t(lang, '铸造时间: ', 'Minted: ')}
                    {right.mintedAt}
                  </div>
                </div>
                <button
                  type="button"
                  className={`btn-secondary ${styles.verify}`}
                  onClick={() =>
                    window.alert(
                      t(
                        lang,
                        `NFT #${right.tokenId} 歌曲已关联版权签名。请输入本地该歌曲的加密缓存文件进行播放。`,
                        `NFT #${right.tokenId} verified. Enter file path to play.`,
                      ),
                    )
                  }
                >
                  {t(lang, '校验并载入音轨', 'Verify & Load Track')}
                </button>
              </InsetPanel>
            ))}
          </div>
        )}
      </Card>
    </CardStack>
  );
}
