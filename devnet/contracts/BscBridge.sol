// SPDX-License-Identifier: MIT
pragma solidity 0.8.26;

import "./IKvl.sol";

/// Main-chain side of the bridge. Locked KVL stays here; the relay mints the
/// same amount of mirror tokens on the second chain, and releases KVL from
/// here once mirror tokens have been burnt there.
contract BscBridge {
    IKvl public immutable token;
    address public immutable relayer;
    uint256 public lockCount;
    mapping(uint256 => bool) public released;

    event Locked(uint256 indexed lockId, address indexed account, uint256 amount);
    event Released(uint256 indexed burnId, address indexed account, uint256 amount);

    constructor(IKvl kvl, address relayAccount) {
        token = kvl;
        relayer = relayAccount;
    }

    function lockAndBridge(uint256 amount) external {
        require(amount > 0, "amount is zero");
        require(token.transferFrom(msg.sender, address(this), amount), "token transfer failed");
        uint256 lockId = lockCount++;
        emit Locked(lockId, msg.sender, amount);
    }

    /// burnId is the mirror bridge's number of the burn; each is paid once.
    function release(uint256 burnId, address account, uint256 amount) external {
        require(msg.sender == relayer, "only the relayer");
        require(!released[burnId], "burn already released");
        released[burnId] = true;
        require(token.transfer(account, amount), "token transfer failed");
        emit Released(burnId, account, amount);
    }
}
