// SPDX-License-Identifier: MIT
pragma solidity 0.8.26;

interface IMirrorToken {
    function mint(address to, uint256 amount) external;
    function burnFrom(address from, uint256 amount) external;
}

/// Second-chain side of the bridge: burns mirror tokens that go back to the
/// main chain, and mints those whose KVL the relay saw locked there.
contract MirrorBridge {
    IMirrorToken public immutable token;
    address public immutable relayer;
    uint256 public burnCount;
    mapping(uint256 => bool) public minted;

    event Burned(uint256 indexed burnId, address indexed account, uint256 amount);
    event Minted(uint256 indexed lockId, address indexed account, uint256 amount);

    constructor(IMirrorToken mirrorToken, address relayAccount) {
        token = mirrorToken;
        relayer = relayAccount;
    }

    function burnAndBridge(uint256 amount) external {
        require(amount > 0, "amount is zero");
        token.burnFrom(msg.sender, amount);
        uint256 burnId = burnCount++;
        emit Burned(burnId, msg.sender, amount);
    }

    /// lockId is the main-chain bridge's number of the lock; each is minted once.
    function mintFromLock(uint256 lockId, address account, uint256 amount) external {
        require(msg.sender == relayer, "only the relayer");
        require(!minted[lockId], "lock already minted");
        minted[lockId] = true;
        token.mint(account, amount);
        emit Minted(lockId, account, amount);
    }
}
